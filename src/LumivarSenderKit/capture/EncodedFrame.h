#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/TileRun.h"

#include <vector>

namespace lumivar::sender {

/// The tiles of one frame.
struct EncodedFrame {
    std::vector<TileRun> runs;
    /// The blocks of the runs, in their order. They lie in one of the encoder's few upload buffers, which is free again
    /// once the last copy of this is gone.
    Bytes data;

    int tileCount() const {
        int tiles = 0;
        for (const TileRun& run : runs)
            tiles += run.count;
        return tiles;
    }
};

} // namespace lumivar::sender
