/*
 * Translates keys and mouse buttons between the codes that peers send and those of Linux's evdev,
 * and tells which modifier a key controls. One table serves both directions, each by a search from
 * the top, so the order of its rows decides which name wins where a code appears twice. The
 * lookups keep no state, and an unknown code gives an absent answer, or 0 for a modifier.
 */
#include "Platform/input/InputCodes.h"

#include <linux/input-event-codes.h>

#include <iterator>

namespace lumivar::platform::InputCodes {
namespace {

struct Row {
    KeyCode key;
    unsigned evdev;
};

/// Where one side has two names for a key, the first row holds.
// clang-format off
constexpr Row table[] = {
    {0, KEY_A}, {11, KEY_B}, {8, KEY_C}, {2, KEY_D}, {14, KEY_E}, {3, KEY_F}, {5, KEY_G}, {4, KEY_H}, {34, KEY_I},
    {38, KEY_J}, {40, KEY_K}, {37, KEY_L}, {46, KEY_M}, {45, KEY_N}, {31, KEY_O}, {35, KEY_P}, {12, KEY_Q},
    {15, KEY_R}, {1, KEY_S}, {17, KEY_T}, {32, KEY_U}, {9, KEY_V}, {13, KEY_W}, {7, KEY_X}, {16, KEY_Y}, {6, KEY_Z},

    {18, KEY_1}, {19, KEY_2}, {20, KEY_3}, {21, KEY_4}, {23, KEY_5}, {22, KEY_6}, {26, KEY_7}, {28, KEY_8},
    {25, KEY_9}, {29, KEY_0},

    {50, KEY_GRAVE}, {27, KEY_MINUS}, {24, KEY_EQUAL}, {33, KEY_LEFTBRACE}, {30, KEY_RIGHTBRACE}, {42, KEY_BACKSLASH},
    {41, KEY_SEMICOLON}, {39, KEY_APOSTROPHE}, {43, KEY_COMMA}, {47, KEY_DOT}, {44, KEY_SLASH}, {10, KEY_102ND},

    {36, KEY_ENTER}, {48, KEY_TAB}, {49, KEY_SPACE}, {51, KEY_BACKSPACE}, {Key::escape, KEY_ESC}, {110, KEY_COMPOSE},

    {Key::shift, KEY_LEFTSHIFT}, {Key::rightShift, KEY_RIGHTSHIFT},
    {Key::control, KEY_LEFTCTRL}, {Key::rightControl, KEY_RIGHTCTRL},
    {Key::option, KEY_LEFTALT}, {Key::rightOption, KEY_RIGHTALT},
    {Key::command, KEY_LEFTMETA}, {Key::rightCommand, KEY_RIGHTMETA},
    {Key::capsLock, KEY_CAPSLOCK}, {Key::function, KEY_FN},

    {114, KEY_INSERT}, {117, KEY_DELETE}, {115, KEY_HOME}, {119, KEY_END}, {116, KEY_PAGEUP}, {121, KEY_PAGEDOWN},
    {Key::leftArrow, KEY_LEFT}, {Key::rightArrow, KEY_RIGHT}, {Key::downArrow, KEY_DOWN}, {Key::upArrow, KEY_UP},

    {122, KEY_F1}, {120, KEY_F2}, {99, KEY_F3}, {118, KEY_F4}, {96, KEY_F5}, {97, KEY_F6}, {98, KEY_F7}, {100, KEY_F8},
    {101, KEY_F9}, {109, KEY_F10}, {103, KEY_F11}, {111, KEY_F12},
    // The protocol has no Print Screen, Scroll Lock or Pause: they travel as the F13 to F15 that sit in their place.
    {105, KEY_SYSRQ}, {107, KEY_SCROLLLOCK}, {113, KEY_PAUSE}, {105, KEY_F13}, {107, KEY_F14}, {113, KEY_F15},
    {106, KEY_F16}, {64, KEY_F17}, {79, KEY_F18}, {80, KEY_F19}, {90, KEY_F20},

    {82, KEY_KP0}, {83, KEY_KP1}, {84, KEY_KP2}, {85, KEY_KP3}, {86, KEY_KP4}, {87, KEY_KP5}, {88, KEY_KP6},
    {89, KEY_KP7}, {91, KEY_KP8}, {92, KEY_KP9}, {65, KEY_KPDOT}, {67, KEY_KPASTERISK}, {69, KEY_KPPLUS},
    {78, KEY_KPMINUS}, {75, KEY_KPSLASH}, {81, KEY_KPEQUAL}, {76, KEY_KPENTER}, {71, KEY_NUMLOCK},

    {72, KEY_VOLUMEUP}, {73, KEY_VOLUMEDOWN}, {74, KEY_MUTE},

    {93, KEY_YEN}, {94, KEY_RO}, {95, KEY_KPJPCOMMA}, {104, KEY_HANGEUL}, {102, KEY_HANJA},
};
// clang-format on

} // namespace

// Key 105 stands in two rows, KEY_SYSRQ and then KEY_F13, so it gives KEY_SYSRQ here, while
// `keyCode` turns either of the two into 105. Moving a row above its double changes what is sent.
std::optional<unsigned> evdevCode(KeyCode key) {
    for (const Row& row : table)
        if (row.key == key) return row.evdev;
    return std::nullopt;
}

std::optional<unsigned> evdevButton(int button) {
    constexpr unsigned buttons[] = {BTN_LEFT,  BTN_RIGHT,   BTN_MIDDLE, BTN_SIDE,
                                    BTN_EXTRA, BTN_FORWARD, BTN_BACK,   BTN_TASK};
    // The array is indexed by the peer's number: 3 gives BTN_SIDE, 7 gives BTN_TASK, and 8 or a
    // negative number gives nothing.
    if (button < 0 || button >= static_cast<int>(std::size(buttons))) return std::nullopt;
    return buttons[button];
}

// Expects a plain evdev code, so a scan code from X must lose `scanCodeOffset` first: X's 38
// becomes 30, which is KEY_A and gives key 0. That 0 is a real key, so test whether the answer is
// there, not its value.
std::optional<KeyCode> keyCode(unsigned evdevCode) {
    for (const Row& row : table)
        if (row.evdev == evdevCode) return row.key;
    return std::nullopt;
}

// Both sides of a modifier share one flag, so the release of one key does not show that the flag
// is off: the other may still be down.
ModifierFlags modifierFlag(KeyCode key) {
    switch (key) {
    case Key::shift:
    case Key::rightShift: return Modifier::shift;
    case Key::control:
    case Key::rightControl: return Modifier::control;
    case Key::option:
    case Key::rightOption: return Modifier::option;
    case Key::command:
    case Key::rightCommand: return Modifier::command;
    case Key::capsLock: return Modifier::capsLock;
    case Key::function: return Modifier::function;
    default: return 0;
    }
}

} // namespace lumivar::platform::InputCodes
