#pragma once

#include <memory>
#include <string>

class QScreen;
class QWidget;

namespace lumivar::receiver {

/// Shows the pairing code above everything else, without taking the keyboard. Main queue.
class PairingCodeWindow {
public:
    PairingCodeWindow();
    ~PairingCodeWindow();

    /// Replaces the code that is shown.
    void show(const std::string& code, const std::string& sender, const QScreen* screen);
    void hide();

private:
    std::unique_ptr<QWidget> panel_;
};

} // namespace lumivar::receiver
