#pragma once

#include "LumivarSenderKit/capture/pattern/PatternLayout.h"
#include "LumivarSenderKit/capture/pattern/Sprite.h"

#include <optional>
#include <string>

namespace lumivar::sender {

/// The parts of the test pattern that are set in type.
struct Lettering {
    Sprite caption;
    /// 0 to 9 side by side, in cells of one width.
    Sprite digits;
    Sprite card;
    /// Ends in a gap, so that it can be wrapped round.
    Sprite doc;

    /// Fonts exist only in a graphical application.
    static bool isAvailable();
    /// Any thread. None when a picture cannot be made.
    static std::optional<Lettering> make(const PatternLayout& layout, const std::string& caption, bool cardMoves);

    Size digitSize() const { return {digits.size.width / 10, digits.size.height}; }
};

} // namespace lumivar::sender
