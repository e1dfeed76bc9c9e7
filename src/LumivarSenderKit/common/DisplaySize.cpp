/*
 * Names the desktop sizes and converts between a size and its points on a given panel.
 */
#include "LumivarSenderKit/common/DisplaySize.h"

#include "LumivarCore/services/L10n.h"

#include <cmath>
#include <utility>

namespace lumivar::sender {

std::string title(DisplaySize size) {
    switch (size) {
    case DisplaySize::largest: return L10n::t("Largest text", "가장 큰 텍스트");
    case DisplaySize::larger: return L10n::t("Larger text", "큰 텍스트");
    case DisplaySize::standard: return L10n::t("Default", "기본");
    case DisplaySize::more: return L10n::t("More space", "넓은 공간");
    case DisplaySize::most: break;
    }
    return L10n::t("Most space", "가장 넓은 공간");
}

PixelSize points(DisplaySize size, PixelSize panel) {
    // Indexed by the enum's value, so the order must match `DisplaySize`.
    constexpr std::array widthFactors{0.75, 0.8, 1.0, 1.125, 1.25};
    const bool isReal = panel.width > 0 && std::in_range<int>(panel.width) && std::in_range<int>(panel.height);
    if (size == DisplaySize::standard || !isReal) return panel;

    const double factor = widthFactors[static_cast<std::size_t>(size)];
    // The height follows from the rounded width, to keep the proportions. For `largest` on 1366 x
    // 768, 1024.5 rounds to 1024, the height comes to 575, and the odd bit lifts it to 576.
    const std::int64_t width = 16 * std::llround(static_cast<double>(panel.width) * factor / 16);
    const std::int64_t height = panel.height * width / panel.width;
    return {width, height + (height & 1)};
}

std::optional<DisplaySize> matchingDisplaySize(PixelSize desktop, PixelSize base) {
    // Recomputes each size instead of inverting the factor, so rounding cannot cause a mismatch.
    for (const DisplaySize size : allCases<DisplaySize>())
        if (points(size, base) == desktop) return size;
    return std::nullopt;
}

} // namespace lumivar::sender
