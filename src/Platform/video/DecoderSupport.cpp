/*
 * Finds out once per process what can be decoded: H.264 needs only a decoder in FFmpeg, HEVC also
 * a VA-API device whose driver lists bit-stream decoding for the profile.
 */
#include "Platform/video/DecoderSupport.h"

#include "Platform/video/FFmpeg.h"

extern "C" {
#include <libavutil/hwcontext_vaapi.h>
}

#include <algorithm>
#include <vector>

namespace lumivar::platform {
namespace {

bool decodes(VADisplay engine, VAProfile profile) {
    // The query is not told the array's size, so there must be room for the driver's maximum;
    // `count` then cuts the array to the entries filled in.
    std::vector<VAEntrypoint> offered(std::max(vaMaxNumEntrypoints(engine), 1));
    int count = 0;
    if (vaQueryConfigEntrypoints(engine, profile, offered.data(), &count) != VA_STATUS_SUCCESS) return false;
    offered.resize(count);
    return std::ranges::find(offered, VAEntrypointVLD) != offered.end();
}

DecoderSupport probe() {
    ffmpeg::silenceLog();
    DecoderSupport support{.h264 = avcodec_find_decoder(AV_CODEC_ID_H264) != nullptr};

    // The same device as a `VideoDecoder` opens.
    AVBufferRef* opened = nullptr;
    if (!avcodec_find_decoder(AV_CODEC_ID_HEVC) ||
        av_hwdevice_ctx_create(&opened, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0)
        return support;
    const auto device = ffmpeg::own(opened);
    const auto* context = reinterpret_cast<const AVHWDeviceContext*>(device->data);
    const VADisplay engine = static_cast<const AVVAAPIDeviceContext*>(context->hwctx)->display;
    support.hevc = decodes(engine, VAProfileHEVCMain);
    support.hevcMain10 = decodes(engine, VAProfileHEVCMain10);
    return support;
}

} // namespace

// A local static is initialised under the language's own lock, so threads that come first together
// wait for a single probe.
const DecoderSupport& DecoderSupport::current() {
    static const DecoderSupport support = probe();
    return support;
}

} // namespace lumivar::platform
