#pragma once

#include "Base/Queue.h"
#include "LumivarReceiverKit/window/ScreenServices.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumivar::receiver {

/// A black window above everything on one display, which hides the receiver's desktop while a stream comes or goes. It
/// never stays for good: after some seconds with the panel lit it takes itself down. Main queue.
class BlackCover {
public:
    enum class Mode {
        /// Until the stream's window is in front.
        opening,
        /// Until the panel is put to sleep.
        afterSession,
        /// The stream ended before its window was in front.
        abandoned,
        /// The app is about to restart for an update.
        restart,
        /// Until the sender is back after that restart.
        afterRestart,
    };

    using Log = std::function<void(const std::string&)>;

    BlackCover(const ScreenServices& services, Log log);
    ~BlackCover();

    /// When it is up already, this changes its mode and starts its clock anew. Without a display it covers the main
    /// one.
    void up(Mode mode, std::optional<platform::DisplayID> display, std::optional<Instant> keysSince = std::nullopt);
    void down(const std::string& reason);

    /// Absent while it is down.
    std::optional<Mode> mode() const { return mode_; }
    std::optional<platform::DisplayID> display() const { return display_; }

private:
    class Window;

    void check();

    const ScreenServices& services_;
    Log log_;
    std::optional<Mode> mode_;
    std::optional<platform::DisplayID> display_;
    std::unique_ptr<Window> window_;
    Timer timer_;
    Instant inputAfter_;
    Instant keysAfter_;
    std::optional<Instant> litSince_;
    bool wasAsleep_ = false;
};

} // namespace lumivar::receiver
