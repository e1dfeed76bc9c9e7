#pragma once

namespace lumivar::platform {

/// The video formats that this computer decodes fast enough for a live stream.
struct DecoderSupport {
    /// Any processor keeps up with H.264.
    bool h264 = false;
    /// HEVC counts only on the GPU's video engine.
    bool hevc = false;
    bool hevcMain10 = false;

    /// Asks the system the first time. Any thread.
    static const DecoderSupport& current();
};

} // namespace lumivar::platform
