#include "LumivarReceiverKit/window/input/EventTranslator.h"

#include <QKeyEvent>

#include <algorithm>
#include <bit>

namespace lumivar::receiver {

namespace {

using Kind = InputEvent::Kind;
namespace InputCodes = platform::InputCodes;
namespace Modifier = platform::Modifier;

struct ModifierNames {
    platform::ModifierFlags flag;
    /// Its bit in the state that the X server reports.
    quint32 native;
    Qt::KeyboardModifier toolkit;
};

constexpr ModifierNames modifiers[]{{Modifier::shift, 1 << 0, Qt::ShiftModifier},
                                    {Modifier::capsLock, 1 << 1, Qt::NoModifier},
                                    {Modifier::control, 1 << 2, Qt::ControlModifier},
                                    {Modifier::option, 1 << 3, Qt::AltModifier},
                                    {Modifier::command, 1 << 6, Qt::MetaModifier},
                                    // AltGr, which is the right Option key.
                                    {Modifier::option, 1 << 7, Qt::GroupSwitchModifier}};

constexpr double anglePerLine = QWheelEvent::DefaultDeltasPerStep;

/// The state before the event, which is what X reports.
platform::ModifierFlags flagsBefore(const QKeyEvent& event) {
    platform::ModifierFlags flags = 0;
    for (const auto& modifier : modifiers)
        if (event.nativeModifiers() & modifier.native) flags |= modifier.flag;
    return flags;
}

} // namespace

std::optional<LocalEvent> EventTranslator::translate(const QEvent& event) {
    switch (event.type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return key(static_cast<const QKeyEvent&>(event), event.type() == QEvent::KeyPress);
    case QEvent::FocusOut:
        // What comes up meanwhile comes up elsewhere.
        keysDown_.clear();
        return std::nullopt;
    case QEvent::MouseMove: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        LocalEvent local = pointer(mouse, Kind::move);
        // The toolkit numbers the buttons as the sender does.
        local.input.buttons = mouse.buttons().toInt();
        return local;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        if (mouse.button() == Qt::NoButton) return std::nullopt;
        LocalEvent local = pointer(mouse, event.type() == QEvent::MouseButtonPress ? Kind::down : Kind::up);
        local.input.button = std::countr_zero(static_cast<unsigned>(mouse.button()));
        return local;
    }
    case QEvent::Wheel: {
        // X counts a trackpad's scrolling in fractions of a line too, so there none is `precise`; Wayland tells its
        // pixels, and a wheel's notches without any. With Alt held the toolkit swaps the axes, which is for the
        // sender's programs to decide.
        const auto& wheel = static_cast<const QWheelEvent&>(event);
        const bool swapped = wheel.modifiers() & Qt::AltModifier;
        LocalEvent local = pointer(wheel, Kind::scroll);
        if (pixelScrolling_ && !wheel.pixelDelta().isNull()) {
            const QPoint pixels = swapped ? wheel.pixelDelta().transposed() : wheel.pixelDelta();
            local.input.dx = pixels.x();
            local.input.dy = pixels.y();
            local.input.precise = true;
            return local;
        }
        const QPoint angle = swapped ? wheel.angleDelta().transposed() : wheel.angleDelta();
        local.input.dx = angle.x() / anglePerLine;
        local.input.dy = angle.y() / anglePerLine;
        return local;
    }
    default: return std::nullopt;
    }
}

std::optional<LocalEvent> EventTranslator::key(const QKeyEvent& event, bool pressed) {
    const auto code = InputCodes::keyCode(event.nativeScanCode() - InputCodes::scanCodeOffset);
    if (!code) return std::nullopt;
    const platform::ModifierFlags ownFlag = InputCodes::modifierFlag(*code);
    // The toolkit repeats a held key as a marked release and press where the desktop leaves repeating to it; X, asked
    // to, repeats it as presses alone. The sender wants the presses, and a modifier's none.
    if (event.isAutoRepeat() && !pressed) return std::nullopt;
    const bool isRepeat = pressed && (!keysDown_.insert(*code).second || event.isAutoRepeat());
    if (!pressed) keysDown_.erase(*code);
    if (isRepeat && ownFlag) return std::nullopt;

    platform::ModifierFlags flags = flagsBefore(event);
    std::erase_if(modifiersDown_, [&](auto down) { return down == code || !(flags & InputCodes::modifierFlag(down)); });
    if (ownFlag == Modifier::capsLock) {
        if (!pressed) return std::nullopt;
        flags ^= ownFlag;
    } else if (ownFlag && pressed) {
        modifiersDown_.insert(*code);
        flags |= ownFlag;
    } else if (std::ranges::count(modifiersDown_, ownFlag, InputCodes::modifierFlag) == 0) {
        flags &= ~ownFlag;
    }
    capsLock_ = flags & Modifier::capsLock;

    const Kind kind = ownFlag ? Kind::flags : pressed ? Kind::keyDown : Kind::keyUp;
    const bool isLetter = event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z;
    return LocalEvent{.input = {.kind = kind, .keyCode = *code, .isRepeat = isRepeat, .flags = flags},
                      .timestamp = std::chrono::milliseconds(event.timestamp()),
                      .letter = isLetter ? static_cast<char>('a' + (event.key() - Qt::Key_A)) : '\0'};
}

LocalEvent EventTranslator::lockedMotion(Qt::MouseButtons buttons, Qt::KeyboardModifiers held) const {
    return {.input = {.kind = Kind::move, .buttons = buttons.toInt(), .flags = pointerFlags(held)}};
}

platform::ModifierFlags EventTranslator::pointerFlags(Qt::KeyboardModifiers held) const {
    platform::ModifierFlags flags = capsLock_;
    for (const auto& modifier : modifiers)
        if (held & modifier.toolkit) flags |= modifier.flag;
    return flags;
}

LocalEvent EventTranslator::pointer(const QSinglePointEvent& event, InputEvent::Kind kind) const {
    const platform::ModifierFlags flags = pointerFlags(event.modifiers());
    return {.input = {.kind = kind, .flags = flags},
            .location = {event.position().x(), event.position().y()},
            .timestamp = std::chrono::milliseconds(event.timestamp())};
}

} // namespace lumivar::receiver
