#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lumivar {

/// A question or a notice that waits for the user. Its texts are shown as plain text.
struct Alert {
    std::string message;
    std::string informative;
    /// The first is the default. Without any there is one that says OK.
    std::vector<std::string> buttons;
    bool warning = false;
};

/// Shows an alert and answers whether its first button was chosen. In the apps this is `showAlert`.
using Ask = std::function<bool(const Alert&)>;

} // namespace lumivar
