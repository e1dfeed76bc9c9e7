#pragma once

#include "LumivarCore/services/ui/views/Style.h"
#include "LumivarCore/services/ui/views/View.h"

namespace lumivar::ui {

struct TextLayout {
    enum class Align { leading, centre, trailing };

    /// 0 is any number. A single line that lacks room first shrinks a little, and then loses its middle.
    int lines = 0;
    Align align = Align::leading;
    bool selectable = false;
};

/// Always plain text, whatever it looks like.
View text(std::string text, const Style& style = {}, const TextLayout& layout = {});
View oneLine(std::string text, const Style& style = {});
/// A small, quiet explanation.
View note(std::string text, Ink ink = Ink::secondary);

/// One of `Symbols`, as high as a line of text in that style.
View symbol(std::string name, const Style& style = {});

} // namespace lumivar::ui
