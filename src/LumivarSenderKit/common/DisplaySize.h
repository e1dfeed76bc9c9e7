#pragma once

#include "LumivarCore/wire/PixelSize.h"
#include "LumivarCore/wire/RawValue.h"

#include <optional>
#include <string>

namespace lumivar::sender {

/// The size of the desktop on the receiver, offered to the user as a size of text.
enum class DisplaySize { largest, larger, standard, more, most };

constexpr auto rawTexts(DisplaySize) {
    return std::array{"largest", "larger", "standard", "more", "most"};
}

std::string title(DisplaySize size);

/// The desktop's size in points on a panel of `panel` points: a width that is a multiple of 16 and an even height in
/// the panel's proportions. `standard`, and a panel that cannot be real, give the panel's own size.
PixelSize points(DisplaySize size, PixelSize panel);

/// The first choice that gives a desktop of `desktop` points on a panel of `base` points.
std::optional<DisplaySize> matchingDisplaySize(PixelSize desktop, PixelSize base);

} // namespace lumivar::sender
