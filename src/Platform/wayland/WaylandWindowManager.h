#pragma once

#include "Base/Queue.h"
#include "Platform/windowmanager/WindowManager.h"

#include <map>
#include <memory>

#include <QMetaObject>

class QWindow;

namespace lumivar::platform {

class WaylandGlobals;

/// What a Wayland client of GNOME Shell can ask of the desktop for its windows, which it reaches through the toolkit's
/// connection: the pointer lock, relative motion and the shortcuts inhibitor. The shell tells a client nothing of its
/// workspaces, and lets it move none of them, so a window is on the current one as far as we can know, unless we have
/// set it aside.
class WaylandWindowManager final : public WindowManager {
public:
    explicit WaylandWindowManager(QueueRef main);
    ~WaylandWindowManager() override;

    NativeWindow nativeWindow(WindowID window) override;
    /// A client cannot put its window on every workspace; a full-screen one covers the monitor on its own.
    void prepare(WindowID, bool) override {}
    bool isOnCurrentDesktop(WindowID window) override { return !aside_.contains(window); }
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
    void focusMoved(QWindow* focused);

    QueueRef main_;
    /// Minimised by us, each with whether it has lost the keyboard since. The shell tells a client nothing of a
    /// minimised window, nor when the user brings it back; the keyboard that comes back with it shows that.
    std::map<WindowID, bool> aside_;
    QMetaObject::Connection focusChanged_;
    std::unique_ptr<WaylandGlobals> globals_;
    Subscription pointerChanged_;
    struct Settings;
    std::unique_ptr<Settings> settings_;
};

} // namespace lumivar::platform
