#pragma once

#include "Base/Queue.h"
#include "Platform/windowmanager/WindowManager.h"

#include <memory>

class QWindow;

namespace lumivar::platform {

class WaylandGlobals;

/// What a Wayland client of GNOME Shell can ask of the desktop for its windows, which it reaches through the toolkit's
/// connection: the pointer lock, relative motion and the shortcuts inhibitor. The shell tells a client nothing of its
/// workspaces, and lets it move none of them, so a window is always on the current one as far as we can know.
class WaylandWindowManager final : public WindowManager {
public:
    explicit WaylandWindowManager(QueueRef main);
    ~WaylandWindowManager() override;

    NativeWindow nativeWindow(WindowID window) override;
    /// A client cannot put its window on every workspace; a full-screen one covers the monitor on its own.
    void prepare(WindowID, bool) override {}
    bool isOnCurrentDesktop(WindowID) override { return true; }
    void activate(WindowID window) override;
    void makeFullScreen(WindowID window) override;
    void setAside(WindowID window) override;
    bool switchDesktop(Direction) override { return false; }
    bool prefersReducedMotion() override;
    std::unique_ptr<PointerLock> lockPointer(WindowID window, std::function<void(PointF)> moved) override;
    std::unique_ptr<Hold> holdShortcuts(WindowID window) override;
    bool scrollsInPixels() const override { return true; }

private:
    static QWindow* find(WindowID window);
    WaylandGlobals* globals();

    QueueRef main_;
    std::unique_ptr<WaylandGlobals> globals_;
    Subscription pointerChanged_;
    struct Settings;
    std::unique_ptr<Settings> settings_;
};

} // namespace lumivar::platform
