/*
 * Encodes cursor pixels as PNG in memory and turns premultiplied channels into the straight ones
 * it takes.
 */
#include "Platform/screen/CursorPNG.h"

#include <png.h>

#include <algorithm>

namespace lumivar::platform {

std::optional<Bytes> encodeCursorPNG(Size size, const std::vector<std::uint8_t>& rgba) {
    png_image image{.version = PNG_IMAGE_VERSION,
                    .width = static_cast<png_uint_32>(size.width),
                    .height = static_cast<png_uint_32>(size.height),
                    .format = PNG_FORMAT_RGBA};
    png_alloc_size_t length = PNG_IMAGE_PNG_SIZE_MAX(image);
    std::vector<std::uint8_t> png(length);
    if (!png_image_write_to_memory(&image, png.data(), &length, 0, rgba.data(), 0, nullptr)) return std::nullopt;
    png.resize(length);
    return png;
}

std::uint8_t unpremultiplied(unsigned channel, unsigned alpha) {
    // Half of alpha is added to round: channel 64 at alpha 128 gives (16320 + 64) / 128 = 128.
    // Alpha 0 must not reach the division.
    return alpha ? static_cast<std::uint8_t>(std::min((channel * 255 + alpha / 2) / alpha, 255u)) : 0;
}

} // namespace lumivar::platform
