#pragma once

#include <cstdint>
#include <optional>

namespace lumivar::platform {

/// A key by its place on the keyboard, as it travels between peers.
using KeyCode = std::uint16_t;

/// The modifier state as it travels between peers. Meta (the logo key) is Command, and Alt is Option.
using ModifierFlags = std::uint64_t;

namespace Modifier {
inline constexpr ModifierFlags capsLock = 0x10000;
inline constexpr ModifierFlags shift = 0x20000;
inline constexpr ModifierFlags control = 0x40000;
inline constexpr ModifierFlags option = 0x80000;
inline constexpr ModifierFlags command = 0x100000;
inline constexpr ModifierFlags function = 0x800000;
} // namespace Modifier

/// The keys that the app itself speaks of.
namespace Key {
inline constexpr KeyCode escape = 53;
inline constexpr KeyCode rightCommand = 54;
inline constexpr KeyCode command = 55;
inline constexpr KeyCode shift = 56;
inline constexpr KeyCode capsLock = 57;
inline constexpr KeyCode option = 58;
inline constexpr KeyCode control = 59;
inline constexpr KeyCode rightShift = 60;
inline constexpr KeyCode rightOption = 61;
inline constexpr KeyCode rightControl = 62;
inline constexpr KeyCode function = 63;
inline constexpr KeyCode leftArrow = 123;
inline constexpr KeyCode rightArrow = 124;
inline constexpr KeyCode downArrow = 125;
inline constexpr KeyCode upArrow = 126;
} // namespace Key

/// The one translation between what peers say and what Linux calls the same key, for both roles.
namespace InputCodes {

/// The X server, and with it Qt's `nativeScanCode`, counts keys this much higher than evdev.
inline constexpr unsigned scanCodeOffset = 8;

std::optional<unsigned> evdevCode(KeyCode key);
std::optional<KeyCode> keyCode(unsigned evdevCode);
/// Linux's code for the peer's mouse button (0 the left, 1 the right, 2 the middle, then the side buttons); absent for
/// one that it has no code for.
std::optional<unsigned> evdevButton(int button);

/// The flag that the key controls; 0 for a key that is no modifier.
ModifierFlags modifierFlag(KeyCode key);

} // namespace InputCodes

} // namespace lumivar::platform
