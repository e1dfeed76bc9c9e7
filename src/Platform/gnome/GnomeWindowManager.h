#pragma once

#include "Base/Queue.h"
#include "Platform/dbus/Bus.h"
#include "Platform/windowmanager/WindowManager.h"

#include <memory>
#include <optional>
#include <string>

namespace lumivar::platform {

/// What GNOME on Wayland lets a program know of its windows' place, which is little: a Wayland client is not told the
/// workspaces, nor another program's window, and cannot raise its own without the user's action. The toolkit does
/// what Wayland allows (full screen, activation where granted); everything else has its one answer here. Main queue.
class GnomeWindowManager final : public WindowManager {
public:
    explicit GnomeWindowManager(QueueRef queue);

    /// The compositor places, and keeps, a client's windows itself.
    void prepare(WindowID, bool) override {}
    /// No client is told which workspace shows; a window that is shown counts as on the current one.
    bool isOnCurrentDesktop(WindowID) override { return true; }
    /// Raising is the toolkit's request, which GNOME grants or turns into a notice.
    void activate(WindowID) override {}
    void makeFullScreen(WindowID) override {}
    void setAside(WindowID) override {}
    /// GNOME offers no program a public way to change the workspace.
    bool switchDesktop(Direction) override { return false; }
    /// The desktop's own setting, as its settings portal reads it; false without one.
    bool prefersReducedMotion() override;

    /// GNOME names the focused program only to the programs it trusts with its introspection, so never to us.
    std::optional<std::string> frontApplication() { return std::nullopt; }

private:
    std::unique_ptr<Bus> bus_;
};

} // namespace lumivar::platform
