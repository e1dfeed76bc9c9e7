#pragma once

#include "LumivarReceiverKit/window/ScreenServices.h"
#include "LumivarReceiverKit/window/StreamSurface.h"
#include "LumivarReceiverKit/window/input/EventTranslator.h"
#include "LumivarReceiverKit/window/input/MotionTracker.h"
#include "LumivarReceiverKit/window/overlays/ViewLayout.h"

#include <QWindow>

#include <functional>

namespace lumivar::receiver {

/// The native window of one stream. The toolkit only places it and reports its events; the renderer draws into it. Main
/// queue.
///
/// The pointer is held by the desktop's own lock where it has one, else by a grab and a pointer that is put back in the
/// middle; the desktop's shortcuts by its inhibitor where it has one, else by a keyboard grab. Each ends with the
/// process, so a crash leaves nothing to restore.
class KeyWindow final : public StreamSurface, private QWindow {
public:
    /// No handler may destroy the window.
    struct Handlers {
        /// Its size, or one of the answers of `StreamSurface`, may have changed.
        std::function<void()> changed;
        /// Its contents were lost.
        std::function<void()> exposed;
        std::function<void(const LocalEvent&)> input;
        std::function<void()> closeRequested;
    };

    /// Only a `translucent` window can let the desktop show through, and only where a compositor runs.
    KeyWindow(const ScreenServices& services, Kind kind, std::optional<platform::DisplayID> display, bool translucent,
              Handlers handlers);
    ~KeyWindow() override;

    platform::WindowID id() const { return static_cast<platform::WindowID>(winId()); }
    /// For the renderer.
    platform::NativeWindow native() const { return services_.windowManager.nativeWindow(id()); }
    ViewLayout layout() const;
    /// The screen that it fills, from the moment a full-screen one opens until it is set aside; null otherwise.
    QScreen* filledScreen() const;

    /// Puts it on the screen, in front.
    void open();
    /// Goes to the receiver's own desktop: the neighbouring one, or the one behind the window where that is all there
    /// is.
    void leave(platform::WindowManager::Direction direction);
    void setPointerShape(const QCursor& shape) { setCursor(shape); }
    QPoint toScreen(PointF location) const { return mapToGlobal(QPointF(location.x, location.y)).toPoint(); }

    Kind kind() const override { return kind_; }
    bool isKey() const override;
    bool isOnActiveSpace() const override { return onActiveSpace_; }
    bool isFullScreen() const override;
    bool isVisible() const override { return isExposed() && onActiveSpace_; }
    void activate() override;
    void askForFullScreen() override;
    PointF pointerLocation() const override;
    void warpPointer(PointF location) override;
    void centrePointer() override { warpPointer(centre()); }
    bool holdPointer() override;
    void releasePointer() override;
    void holdSystemKeys() override;
    void restoreSystemKeys() override;

private:
    bool event(QEvent* event) override;
    void noteChange();
    /// False for a move that is not the user's.
    bool trackMotion(LocalEvent& move);
    /// What a locked pointer tells instead of its positions.
    void lockedMotion(PointF motion);
    PointF centre() const { return {static_cast<double>(width() / 2), static_cast<double>(height() / 2)}; }
    QRect screenFrame() const;

    const ScreenServices& services_;
    const Kind kind_;
    const std::optional<platform::DisplayID> display_;
    Handlers handlers_;
    EventTranslator translator_;
    MotionTracker motion_;
    bool hasAppeared_ = false;
    bool onActiveSpace_ = true;
    bool holdsPointer_ = false;
    bool holdsKeys_ = false;
    std::unique_ptr<platform::WindowManager::PointerLock> pointerLock_;
    std::unique_ptr<platform::WindowManager::Hold> shortcuts_;
    Subscription desktopChanged_;
    Timer pendingChange_;
};

} // namespace lumivar::receiver
