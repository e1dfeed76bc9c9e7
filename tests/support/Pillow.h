#pragma once

#include "Base/Geometry.h"
#include "LumivarCore/wire/BC7.h"
#include "Platform/posix/Files.h"
#include "Platform/posix/Process.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivar::test {

/// A picture of BC7 blocks, row by row, as Pillow decodes it: 0x00RRGGBB pixels, row by row. The picture's sides are
/// multiples of 4. Link platform_posix to use it.
inline std::vector<std::uint32_t> decodedByPillow(const std::vector<BC7::Block>& blocks, Size size,
                                                  const TemporaryFolder& folder) {
    platform::writePrivateFile(folder / "blocks", {blocks.front().data(), blocks.size() * BC7::blockBytes});
    const auto result =
        platform::runProcess({{"/usr/bin/python3", "-c", R"(
import sys
from PIL import Image
picture = Image.frombytes("RGBA", tuple(map(int, sys.argv[2:])), open(sys.argv[1], "rb").read(), "bcn", 7)
sys.stdout.buffer.write(picture.convert("RGB").tobytes("raw", "BGRX")))",
                               folder / "blocks", std::to_string(size.width), std::to_string(size.height)}});
    EXPECT_EQ(result.errors, "");
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    result.output.copy(reinterpret_cast<char*>(pixels.data()), pixels.size() * sizeof pixels[0]);
    return pixels;
}

} // namespace lumivar::test
