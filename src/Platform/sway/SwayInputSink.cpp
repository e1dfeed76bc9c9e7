#include "Platform/sway/SwayInputSink.h"

#include "Base/Log.h"
#include "Platform/posix/Descriptor.h"
#include "Platform/sway/WlrProtocols.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/mman.h>
#include <unistd.h>

#include <linux/input-event-codes.h>

namespace lumivar::platform {
namespace {

/// A touchpad's scrolling ends when the fingers lift, which the receiver does not tell; a pause this long stands in
/// for it, so that programs that glide on after a flick do.
constexpr Duration scrollPause = 120ms;

/// The length of one notch of a wheel in the compositor's scroll units, as libinput gives it.
constexpr double notch = 15;

/// Milliseconds of a clock that only goes forward, as input events carry them.
std::uint32_t now() {
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

} // namespace

/// Our keymap and the state of its modifiers, which sway is told after each key.
struct SwayInputSink::Keymap {
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{xkb_context_new(XKB_CONTEXT_NO_FLAGS),
                                                                       xkb_context_unref};
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap{nullptr, xkb_keymap_unref};
    std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state{nullptr, xkb_state_unref};

    Keymap() {
        if (!context) return;
        // The names that the environment or the system's configuration gives, as for a keyboard of the console's.
        keymap.reset(xkb_keymap_new_from_names(context.get(), nullptr, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (keymap) state.reset(xkb_state_new(keymap.get()));
    }
};

SwayInputSink::SwayInputSink(const SwayDisplays& displays, QueueRef queue)
    : displays_(displays), queue_(std::move(queue)) {
    try {
        compositor_ = std::make_unique<SwayCompositor>();
    } catch (const std::exception& failure) {
        logLine(std::string("input: cannot be posted: ") + failure.what());
        return;
    }
    if (!compositor_->seat() || !compositor_->virtualPointers() || !compositor_->virtualKeyboards()) {
        logLine("input: cannot be posted: sway offers no virtual pointer and keyboard");
        return;
    }
    keymap_ = std::make_unique<Keymap>();
    if (!keymap_->state) {
        logLine("input: cannot be posted: xkbcommon made no keymap of the system's layout");
        return;
    }
    // The compositor reads the keymap from memory of ours, with its closing zero.
    const std::unique_ptr<char, decltype(&std::free)> text(
        xkb_keymap_get_as_string(keymap_->keymap.get(), XKB_KEYMAP_FORMAT_TEXT_V1), std::free);
    const std::size_t size = std::strlen(text.get()) + 1;
    try {
        const Descriptor memory = Descriptor::checked(::memfd_create("lumivar-keymap", MFD_CLOEXEC), "memfd_create");
        writeAll(memory.get(), {reinterpret_cast<const std::uint8_t*>(text.get()), size});
        keyboard_ = wlr::createKeyboard(compositor_->virtualKeyboards(), compositor_->seat());
        wlr::keymap(keyboard_, XKB_KEYMAP_FORMAT_TEXT_V1, memory.get(), static_cast<std::uint32_t>(size));
        compositor_->flush();
    } catch (const std::exception& failure) {
        logLine(std::string("input: cannot be posted: the keymap could not be handed over: ") + failure.what());
        return;
    }
    watch_ = std::make_unique<ReadWatch>(compositor_->descriptor(), queue_, [this] {
        if (!compositor_->dispatch()) {
            logLine("input: the connection to sway's compositor broke");
            watch_.reset();
        }
    });
}

SwayInputSink::~SwayInputSink() {
    watch_.reset();
    if (!compositor_) return;
    releaseAll();
    for (const auto& [output, pointer] : pointers_)
        wlr::destroy(pointer);
    if (keyboard_) wlr::destroy(keyboard_);
    compositor_->flush();
}

void SwayInputSink::releaseAll() {
    scrollEnd_.cancel();
    if (scrolling_) endScrolling();
    for (const auto key : std::set(keysDown_))
        pressKey(key, false);
    if (auto* through = pointer()) {
        for (const auto button : std::exchange(buttonsDown_, {}))
            wlr::button(through, now(), button, false);
        wlr::frame(through);
    }
}

zwlr_virtual_pointer_v1* SwayInputSink::pointer() const {
    const auto found = pointers_.find(pointerOutput_);
    return found == pointers_.end() ? nullptr : found->second;
}

void SwayInputSink::movePointer(Point location) {
    if (!isAvailable()) return;
    const auto display = displays_.containing(location);
    const auto output = display ? displays_.outputName(display->id) : std::nullopt;
    if (!output) return;
    auto& through = pointers_[*output];
    if (!through) {
        wl_output* target = compositor_->output(*output);
        if (!target) {
            // sway names a new output to this connection on its next turn.
            wl_display_roundtrip(compositor_->display());
            target = compositor_->output(*output);
        }
        if (!target) {
            pointers_.erase(*output);
            return;
        }
        through = wlr::createPointer(compositor_->virtualPointers(), compositor_->seat(), target);
    }
    pointerOutput_ = *output;
    const Rect frame = display->frame;
    wlr::moveTo(through, now(), static_cast<std::uint32_t>(location.x - frame.x),
                static_cast<std::uint32_t>(location.y - frame.y), static_cast<std::uint32_t>(frame.width),
                static_cast<std::uint32_t>(frame.height));
    wlr::frame(through);
    compositor_->flush();
    movedTo_ = location;
}

void SwayInputSink::setButton(int button, bool down) {
    const auto code = InputCodes::evdevButton(button);
    auto* through = code ? pointer() : nullptr;
    if (!through) return;
    if (down ? !buttonsDown_.insert(*code).second : buttonsDown_.erase(*code) == 0) return;
    wlr::button(through, now(), *code, down);
    wlr::frame(through);
    compositor_->flush();
}

void SwayInputSink::sendAxis(std::uint32_t source, const std::function<void(zwlr_virtual_pointer_v1*)>& event) {
    auto* through = pointer();
    if (!through) return;
    // One axis a frame, its source named after its event: wlroots gives the source to the axis of the request before,
    // and sway ends at once when one frame brings two axes from different sources.
    event(through);
    wlr::axisSource(through, source);
    wlr::frame(through);
    compositor_->flush();
}

void SwayInputSink::scroll(int horizontal, int vertical) {
    if (!pointer()) return;
    if (scrolling_) endScrolling();
    // Ours count up and left, Wayland's down and right.
    const auto turn = [this](std::uint32_t axis, int notches) {
        sendAxis(WL_POINTER_AXIS_SOURCE_WHEEL, [&](zwlr_virtual_pointer_v1* through) {
            wlr::axisDiscrete(through, now(), axis, -notches * notch, -notches);
        });
    };
    if (vertical != 0) turn(WL_POINTER_AXIS_VERTICAL_SCROLL, vertical);
    if (horizontal != 0) turn(WL_POINTER_AXIS_HORIZONTAL_SCROLL, horizontal);
}

void SwayInputSink::scrollSmoothly(PointF points) {
    if (!pointer()) return;
    const auto glide = [this](std::uint32_t axis, double amount) {
        sendAxis(WL_POINTER_AXIS_SOURCE_FINGER,
                 [&](zwlr_virtual_pointer_v1* through) { wlr::axis(through, now(), axis, -amount); });
        scrolled_.insert(axis);
    };
    if (points.y != 0) glide(WL_POINTER_AXIS_VERTICAL_SCROLL, points.y);
    if (points.x != 0) glide(WL_POINTER_AXIS_HORIZONTAL_SCROLL, points.x);
    scrolling_ = true;
    scrollEnd_ = queue_->after(scrollPause, [this] { endScrolling(); });
}

void SwayInputSink::endScrolling() {
    scrolling_ = false;
    for (const std::uint32_t axis : std::exchange(scrolled_, {}))
        sendAxis(WL_POINTER_AXIS_SOURCE_FINGER,
                 [&](zwlr_virtual_pointer_v1* through) { wlr::axisStop(through, now(), axis); });
}

void SwayInputSink::pressKey(std::uint32_t code, bool down) {
    if (down ? !keysDown_.insert(code).second : keysDown_.erase(code) == 0) return;
    wlr::key(keyboard_, now(), code, down);
    xkb_state* state = keymap_->state.get();
    xkb_state_update_key(state, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    wlr::modifiers(keyboard_, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                   xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                   xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                   xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
    compositor_->flush();
}

void SwayInputSink::setKey(KeyCode key, bool down) {
    const auto code = InputCodes::evdevCode(key);
    if (!code || !isAvailable()) return;
    pressKey(*code, down);
}

void SwayInputSink::setCapsLock(bool on) {
    if (!isAvailable()) return;
    const bool locked =
        xkb_state_mod_name_is_active(keymap_->state.get(), XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
    if (locked == on) return;
    // Our keymap is the system's default, where this key locks the capitals.
    pressKey(KEY_CAPSLOCK, true);
    pressKey(KEY_CAPSLOCK, false);
}

} // namespace lumivar::platform
