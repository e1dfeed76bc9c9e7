#pragma once

#include "Base/Queue.h"
#include "Platform/screen/CursorSource.h"
#include "Platform/x11/X11Connection.h"
#include "Platform/x11/X11EventPump.h"

#include <memory>
#include <optional>

namespace lumivar::platform {

/// The cursor of an X11 desktop, through XFixes; a change is told by XInput2's raw motion and XFixes' cursor events.
/// Main queue.
class X11CursorSource final : public CursorSource {
public:
    explicit X11CursorSource(QueueRef queue);

    std::optional<Point> location() override;
    std::uint64_t seed() override;
    std::optional<CursorPicture> picture() override;
    bool awaitChange(std::function<void()> onChange) override;
    void stopAwaiting() override;

private:
    /// Not before somebody asks, so that an app that never streams hears nothing.
    void watch();
    void handle(const _XEvent& event);
    void selectMotion(bool selected);

    QueueRef queue_;
    std::unique_ptr<X11Connection> connection_;
    /// The pointer's position is asked on a connection of its own, which no pump watches. On the pumped one each
    /// answer woke the pump's thread, which handed this queue a read that found nothing: twice a second while the
    /// pointer rests, and at every look while it moves.
    std::unique_ptr<X11Connection> positions_;
    std::optional<X11EventPump> pump_;
    /// XInput2's request code, once the server has taken version 2.1; zero before or without it.
    int inputOpcode_ = 0;
    bool hearsMotion_ = false;
    std::uint64_t seed_ = 0;
    std::function<void()> onChange_;
    Timer change_;
};

} // namespace lumivar::platform
