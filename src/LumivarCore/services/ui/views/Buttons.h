#pragma once

#include "LumivarCore/services/ui/views/Style.h"
#include "LumivarCore/services/ui/views/View.h"

namespace lumivar::ui {

struct ButtonOptions {
    enum class Look { bordered, prominent, link };

    Look look = Look::bordered;
    int size = 12;
    /// Before the title.
    std::string symbol = {};
    /// Such as "Ctrl+,".
    std::string shortcut = {};
};

/// An action that opens a modal window must post that to the main queue, or the button stays pressed meanwhile.
View button(std::string title, Action action, const ButtonOptions& options = {});
View linkButton(std::string title, Action action, int size = 12);

/// A switch alone; `switchRow` gives it a title.
View toggle(Binding<bool> on);

/// A title across the whole width, with a chevron that tells whether its section is expanded.
View disclosure(std::string title, const Style& style, Binding<bool> expanded);

} // namespace lumivar::ui
