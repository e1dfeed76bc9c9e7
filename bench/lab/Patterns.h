#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lumivar::bench {

/// What the painters paint, on X11 and on Wayland alike, so that their figures compare.
enum class Motion { type, scroll, photo };

inline std::optional<Motion> motionNamed(std::string_view name) {
    if (name == "type") return Motion::type;
    if (name == "scroll") return Motion::scroll;
    if (name == "photo") return Motion::photo;
    return std::nullopt;
}

// Fast enough to change every frame, slow enough to read.
constexpr int scrollPixelsPerFrame = 6;
// How far the photograph wanders about its centre.
constexpr int photoMargin = 256;

// The text's one colour, 0xRRGGBB, on white and without antialiasing, so that the page after motion is exact once
// every tile has settled. Its levels are even, which a settled BC7 block keeps, and lie off the 5-6-5 grid of the BC1
// blocks that motion may travel in: black on white is exact in BC1 too, so a page left unsettled would pass as well.
constexpr std::uint32_t ink = 0x144678;

constexpr std::string_view typed = "The quick brown fox jumps over the lazy dog. 0123456789 ";
constexpr std::string_view lines[] = {
    "Lumivar turns one computer into a wired display of another, with input and sound on the same cable.",
    "    for (const Rect& tile : changed) encoder.encode(frame, tile, packet); // one block a lane",
    "The quick brown fox jumps over the lazy dog. 0123456789 ()[]{}<>/\\|!?@#$%^&*",
    "",
    "A frame is captured, encoded as tiles, packed, sent, expanded, debanded and presented.",
};

/// A smooth landscape of colour with fine grain over it: what a photograph asks of an encoder.
inline std::uint32_t photoPixel(int x, int y) {
    const double u = x / 97.0, v = y / 83.0;
    const auto channel = [&](double phase) {
        const double smooth =
            0.5 + 0.25 * std::sin(u + phase) * std::cos(v * 0.7 - phase) + 0.2 * std::sin((u + v) * 0.31);
        const unsigned grain = (static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u) % 23;
        return static_cast<std::uint32_t>(std::clamp(smooth * 230 + grain, 0.0, 255.0));
    };
    return channel(0) << 16 | channel(2.1) << 8 | channel(4.2);
}

/// Where the photograph's window onto its larger picture is in frame `number`.
inline std::pair<int, int> photoOffset(std::uint32_t number) {
    const double phase = number / 60.0;
    return {photoMargin + static_cast<int>(photoMargin * std::sin(phase * 1.3)),
            photoMargin + static_cast<int>(photoMargin * std::sin(phase * 0.9 + 1))};
}

/// Where the character typed in frame `number` goes, below the mark, line by line on a page `width` wide.
struct TypedPlace {
    int x, baseline;
    char letter;
};

inline TypedPlace typedPlace(std::uint32_t number, int width) {
    const int perLine = std::max(1, (width - 80) / 8);
    const int column = static_cast<int>(number - 1) % perLine, row = static_cast<int>(number - 1) / perLine;
    return {40 + column * 8, 60 + (row % 40) * 16, typed[(number - 1) % typed.size()]};
}

} // namespace lumivar::bench
