#pragma once

#include "LumivarCore/services/ui/views/View.h"

#include <string>
#include <string_view>

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// The six digits of a pairing code, as far as they are typed.
constexpr std::size_t pairingCodeLength = 6;

/// Keeps the ASCII digits of what was typed or pasted, in order, and no more than a code holds. A digit of another
/// script looks like one but is no part of a code that the receiver shows.
std::string pairingDigits(std::string_view typed);

/// How far a shaking row stands aside, in points, at a phase that counts the shakes: three swings that die away over
/// each step of the phase, and none at rest.
double shakeOffset(double phase);

struct CodeEntry {
    Binding<std::string> code;
    /// Every box has the mark of a refused code.
    bool wrong = false;
    /// Counts the refusals; each new one shakes the boxes.
    int shakes = 0;
    Action submit;
};

/// Six boxes that take the digits of a pairing code from the keyboard. They take the focus when they appear, and a
/// click gives it back.
View codeBoxes(CodeEntry entry);

} // namespace lumivar::sender::ui
