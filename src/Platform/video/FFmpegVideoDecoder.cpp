/*
 * Decodes length-prefixed H.264 or HEVC into planar 4:2:0 pictures in video range, with 8 or 10
 * bits. `open` insists on the parameter sets and tries the GPU first. Each `decode` rewrites a
 * copy of the input with start codes, empties the decoder, and takes the newest frame through a
 * download and a conversion where it needs them. The picture returned owns the frame that its
 * planes point into.
 */
#include "Platform/video/FFmpeg.h"
#include "Platform/video/VideoDecoder.h"

#include <algorithm>
#include <set>
#include <utility>

namespace lumivar::platform {
namespace {

using ffmpeg::own;
using ffmpeg::Owned;
using Codec = VideoDecoder::Codec;

constexpr std::array<std::uint8_t, 4> startCode{0, 0, 0, 1};
/// The largest picture of either standard's highest level. A peer's stream must not make us allocate more.
constexpr std::int64_t maxPixels = 8192 * 4352;

/// FFmpeg reads the sets that it is given, but opens just as well when one is missing.
bool hasEverySet(const VideoDecoder::Format& format) {
    const bool h264 = format.codec == Codec::h264;
    // The types of H.264's sequence and picture sets, and of HEVC's video, sequence and picture
    // sets. A set that comes twice does no harm, as erasing an absent type does nothing.
    std::set<int> missing = h264 ? std::set{7, 8} : std::set{32, 33, 34};
    for (const Bytes& set : format.parameterSets) {
        if (set.size() < 2) return false;
        missing.erase(h264 ? set[0] & 0x1f : set[0] >> 1 & 0x3f);
    }
    return missing.empty();
}

void setParameterSets(AVCodecContext& context, const std::vector<Bytes>& sets) {
    std::vector<std::uint8_t> joined;
    for (const Bytes& set : sets) {
        joined.insert(joined.end(), startCode.begin(), startCode.end());
        joined.insert(joined.end(), set.begin(), set.end());
    }
    // FFmpeg's readers may run past the end, so zeroed padding must follow the data. The context
    // frees this memory with av_free, so it has to come from FFmpeg's allocator.
    context.extradata = static_cast<std::uint8_t*>(av_mallocz(joined.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    if (!context.extradata) throw std::bad_alloc();
    context.extradata_size = static_cast<int>(joined.size());
    std::ranges::copy(joined, context.extradata);
}

/// A length and a start code are both four bytes long. False when the lengths do not add up.
bool replaceLengthsWithStartCodes(std::span<std::uint8_t> units) {
    while (!units.empty()) {
        if (units.size() < startCode.size()) return false;
        const std::size_t length = std::uint32_t{units[0]} << 24 | units[1] << 16 | units[2] << 8 | units[3];
        // Subtracting cannot wrap, as at least four bytes are left here. The bytes 0 0 0 2 with
        // two more behind them become 0 0 0 1 and the walk moves on by six; with only one behind
        // them the result is false, though earlier lengths are already overwritten.
        if (length > units.size() - startCode.size()) return false;
        std::ranges::copy(startCode, units.begin());
        units = units.subspan(startCode.size() + length);
    }
    return true;
}

VideoPicture pictureOf(Owned<AVFrame> frame, bool tenBit) {
    VideoPicture picture{.tenBit = tenBit};
    // Chroma has half the size, rounded up so that an odd last row or column keeps its colour:
    // 1919 gives 960.
    const Size chroma{(frame->width + 1) / 2, (frame->height + 1) / 2};
    for (std::size_t index = 0; index < picture.planes.size(); ++index)
        picture.planes[index] = {frame->data[index], static_cast<std::size_t>(frame->linesize[index]),
                                 index == 0 ? Size{frame->width, frame->height} : chroma};
    // Comes after the loop, which still reads the frame. Moving the ownership leaves the samples
    // where the planes point.
    picture.owner = std::move(frame);
    return picture;
}

class FFmpegVideoDecoder final : public VideoDecoder {
public:
    FFmpegVideoDecoder(Owned<AVCodecContext> context, bool tenBit) : context_(std::move(context)), tenBit_(tenBit) {}

    std::optional<VideoPicture> decode(ByteSpan nalUnits) override {
        // An empty packet would tell the decoder that the stream is over.
        if (nalUnits.empty() || !std::in_range<int>(nalUnits.size())) return std::nullopt;
        const auto packet = own(av_packet_alloc());
        // Also adds the zeroed padding that FFmpeg requires behind a packet, which the caller's
        // bytes need not have.
        if (av_new_packet(packet.get(), static_cast<int>(nalUnits.size())) < 0) return std::nullopt;
        std::copy_n(nalUnits.data(), nalUnits.size(), packet->data);
        if (!replaceLengthsWithStartCodes({packet->data, nalUnits.size()})) return std::nullopt;

        const bool accepted = avcodec_send_packet(context_.get(), packet.get()) >= 0;
        // The decoder is emptied even when it refused the packet, so that no older frame is left
        // to be taken for the next picture.
        Owned<AVFrame> frame = newestFrame();
        if (!accepted || !frame || frame->decode_error_flags) return std::nullopt;
        if (frame->hw_frames_ctx) frame = downloaded(*frame);
        // VA-API surfaces usually download with interleaved chroma, and so pass through the scaler
        // as well.
        if (frame && !isWanted(*frame)) frame = converted(*frame);
        if (!frame) return std::nullopt;
        return pictureOf(std::move(frame), tenBit_);
    }

private:
    AVPixelFormat wantedFormat() const { return tenBit_ ? AV_PIX_FMT_YUV420P10 : AV_PIX_FMT_YUV420P; }

    // A stream that does not state its range counts as video range.
    bool isWanted(const AVFrame& frame) const {
        return frame.format == wantedFormat() && frame.color_range != AVCOL_RANGE_JPEG;
    }

    /// Leaves nothing in the decoder, which would otherwise refuse the next packet.
    Owned<AVFrame> newestFrame() {
        Owned<AVFrame> newest;
        for (;;) {
            auto frame = own(av_frame_alloc());
            // Wanting more input, the end and an error all stop the loop. Of several frames only
            // the last is kept; with none the result is null.
            if (avcodec_receive_frame(context_.get(), frame.get()) < 0) return newest;
            newest = std::move(frame);
        }
    }

    static Owned<AVFrame> downloaded(const AVFrame& onGPU) {
        auto frame = own(av_frame_alloc());
        if (av_hwframe_transfer_data(frame.get(), &onGPU, 0) < 0) return nullptr;
        // The range has to be carried over by hand, or `isWanted` could take a full-range picture
        // for video range.
        frame->color_range = onGPU.color_range;
        return frame;
    }

    Owned<AVFrame> converted(const AVFrame& source) {
        const Input input{source.width, source.height, source.format, source.color_range == AVCOL_RANGE_JPEG};
        // The scaler is kept while its input stays the same, and made anew when a stream changes
        // its size, format or range.
        if (!scaler_ || input != scalerInput_) {
            scalerInput_ = input;
            scaler_.reset(sws_alloc_context());
            if (!scaler_) return nullptr;
            // The ranges must be known before the start, or equal formats are taken for a plain copy.
            const std::pair<const char*, int> options[] = {
                {"srcw", input.width},          {"srch", input.height},     {"src_format", input.format},
                {"dstw", input.width},          {"dsth", input.height},     {"dst_format", wantedFormat()},
                {"src_range", input.fullRange}, {"sws_flags", SWS_BILINEAR}};
            for (const auto& [name, value] : options)
                av_opt_set_int(scaler_.get(), name, value, 0);
            // After a failed start the scaler is null, so this picture is lost but the next one
            // tries again.
            if (sws_init_context(scaler_.get(), nullptr, nullptr) < 0) scaler_.reset();
        }

        auto frame = own(av_frame_alloc());
        frame->format = wantedFormat();
        frame->width = source.width;
        frame->height = source.height;
        if (!scaler_ || av_frame_get_buffer(frame.get(), 0) < 0 ||
            sws_scale(scaler_.get(), source.data, source.linesize, 0, source.height, frame->data, frame->linesize) < 0)
            return nullptr;
        return frame;
    }

    // All that the scaler depends on; a property added to its options belongs here too, or a
    // change in it would go unnoticed.
    struct Input {
        int width = 0;
        int height = 0;
        int format = AV_PIX_FMT_NONE;
        bool fullRange = false;

        bool operator==(const Input&) const = default;
    };

    Owned<AVCodecContext> context_;
    bool tenBit_;
    Owned<SwsContext> scaler_;
    Input scalerInput_;
};

} // namespace

std::unique_ptr<VideoDecoder> VideoDecoder::open(const Format& format) {
    ffmpeg::silenceLog();
    const AVCodec* codec = avcodec_find_decoder(format.codec == Codec::h264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC);
    if (!codec || !hasEverySet(format)) return nullptr;

    auto context = own(avcodec_alloc_context3(codec));
    // The sets must be in place before avcodec_open2, which reads them.
    setParameterSets(*context, format.parameterSets);
    context->max_pixels = maxPixels;
    context->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // Errors found in the stream fail the decoding instead of being passed over, and `decode` then
    // gives no picture.
    context->err_recognition = AV_EF_EXPLODE;
    // Frame threads would hold one picture back each.
    context->thread_type = FF_THREAD_SLICE;
    // Zero lets FFmpeg choose the number of threads.
    context->thread_count = 0;
    // Without a device, or for a stream that it cannot take, FFmpeg decodes in software by itself.
    av_hwdevice_ctx_create(&context->hw_device_ctx, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0);
    // On failure the context's owner also frees the parameter sets and the device reference.
    if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
    return std::make_unique<FFmpegVideoDecoder>(std::move(context), format.tenBit);
}

} // namespace lumivar::platform
