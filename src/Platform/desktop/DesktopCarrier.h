#pragma once

#include "Base/Queue.h"
#include "Platform/displays/Displays.h"
#include "Platform/input/InputIdle.h"
#include "Platform/input/InputSink.h"
#include "Platform/power/PanelPower.h"
#include "Platform/screen/CursorSource.h"
#include "Platform/screen/ScreenSource.h"
#include "Platform/windowmanager/WindowManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumivar::platform {

/// What one desktop carries: the capabilities that each role's launch builds, made from that desktop's own classes.
/// Making one builds nothing; each set is built when asked, on the main queue, and its members stay on it.
class DesktopCarrier {
public:
    /// The computer's: displays that add virtual ones, and what reads and drives them.
    struct Sender {
        /// What the pieces below share, such as their connection to the compositor; declared first, so that it goes
        /// after them.
        std::shared_ptr<void> shared;
        std::unique_ptr<Displays> displays;
        std::unique_ptr<ScreenSource> screen;
        std::unique_ptr<CursorSource> cursor;
        std::unique_ptr<InputSink> input;
        std::unique_ptr<WindowManager> windowManager;
        /// Handed on to the power, which owns it.
        std::unique_ptr<PanelPower> panels;
        /// The program of the window in front, where the desktop tells it.
        std::function<std::optional<std::string>()> frontApplication;
    };

    /// The display's: the screens it shows the stream on, and the window's place among the desktop's.
    struct Receiver {
        std::unique_ptr<Displays> displays;
        std::unique_ptr<InputIdle> inputIdle;
        std::unique_ptr<WindowManager> windowManager;
        /// Handed on to the power, which owns it.
        std::unique_ptr<PanelPower> panels;
    };

    virtual ~DesktopCarrier() = default;

    /// The Qt platform that shows our windows where this carrier's window manager finds them, as `-platform` names it.
    virtual std::string qtPlatform() const = 0;

    virtual Sender sender(const QueueRef& main) const = 0;
    virtual Receiver receiver(const QueueRef& main) const = 0;
};

} // namespace lumivar::platform
