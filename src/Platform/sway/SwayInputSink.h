#pragma once

#include "Base/Queue.h"
#include "Platform/input/InputSink.h"
#include "Platform/posix/ReadWatch.h"
#include "Platform/sway/SwayCompositor.h"
#include "Platform/sway/SwayDisplays.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct zwlr_virtual_pointer_v1;
struct zwp_virtual_keyboard_v1;

namespace lumivar::platform {

/// Posts input to sway through a pointer and a keyboard of our own, on a connection to the compositor of their own.
/// Each output that the pointer goes to has a pointer made for it, whose absolute motions span that output's pixels;
/// the keyboard has a keymap of ours from xkbcommon, of the system's default layout. A wheel turns by notches, a
/// touchpad's scrolling goes as it came and ends with a pause. What we hold down is released when this goes. Main
/// queue.
class SwayInputSink final : public InputSink {
public:
    /// `displays` tell where the pointer goes and outlive it.
    SwayInputSink(const SwayDisplays& displays, QueueRef queue);
    ~SwayInputSink() override;

    bool isAvailable() const override { return keyboard_ != nullptr; }
    /// Where we last put it: sway tells no client where it is.
    std::optional<Point> pointerLocation() override { return movedTo_; }
    void movePointer(Point location) override;
    void setButton(int button, bool down) override;
    void scroll(int horizontal, int vertical) override;
    bool scrollsSmoothly() const override { return isAvailable(); }
    void scrollSmoothly(PointF points) override;
    void setKey(KeyCode key, bool down) override;
    void setCapsLock(bool on) override;

private:
    struct Keymap;

    /// The pointer that the last motion went through; null before the first.
    zwlr_virtual_pointer_v1* pointer() const;
    /// One axis's event, in a frame of its own.
    void sendAxis(std::uint32_t source, const std::function<void(zwlr_virtual_pointer_v1*)>& event);
    /// The axes that a touchpad's scrolling moved stop.
    void endScrolling();
    void pressKey(std::uint32_t code, bool down);
    void releaseAll();

    const SwayDisplays& displays_;
    const QueueRef queue_;
    std::unique_ptr<SwayCompositor> compositor_;
    std::unique_ptr<ReadWatch> watch_;
    /// By the output's name.
    std::map<std::string, zwlr_virtual_pointer_v1*> pointers_;
    std::string pointerOutput_;
    zwp_virtual_keyboard_v1* keyboard_ = nullptr;
    std::unique_ptr<Keymap> keymap_;
    std::optional<Point> movedTo_;
    std::set<std::uint32_t> keysDown_;
    std::set<std::uint32_t> buttonsDown_;
    bool scrolling_ = false;
    std::set<std::uint32_t> scrolled_;
    Timer scrollEnd_;
};

} // namespace lumivar::platform
