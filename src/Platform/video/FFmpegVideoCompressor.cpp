/*
 * Compresses pictures with the first FFmpeg encoder that works for the wanted profile. `convert`
 * scales RGB pixels into a pooled Y'CbCr picture; `encode` consumes that picture, uploads it where
 * the encoder reads GPU surfaces, and repacks the output behind lengths. A change of bit rate may
 * drop the encoder, which the next `encode` opens again, while the converter, the surfaces and the
 * last time stamp live on.
 */
#include "Platform/video/VideoCompressor.h"

#include "Base/Saturate.h"
#include "Platform/video/AnnexB.h"
#include "Platform/video/FFmpeg.h"

#include <fmt/format.h>

#include <algorithm>
#include <thread>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace lumivar::platform {
namespace {

using ffmpeg::own;
using ffmpeg::Owned;
using Profile = VideoCompressor::Profile;
using Settings = VideoCompressor::Settings;

// Rows are padded to a multiple of this many bytes, both when the pool's buffers are sized and
// when planes are laid out in them. The two must agree, or the planes would run past the buffer.
constexpr int rowAlignment = 64;
/// Frames between key frames that means never, and that every encoder takes.
constexpr int endlessGroup = 1 << 30;
/// The bit rate holds over this long, which bounds how far one large picture delays the next.
constexpr double rateWindowSeconds = 0.25;

/// One of FFmpeg's encoders, and how it is made to answer every picture at once.
struct Backend {
    // How the samples reach the encoder: in three planes, as luma with interleaved chroma, or in a
    // VA-API surface filled from the latter.
    enum class Input { planar, biPlanar, vaapiSurface };

    const char* name;
    bool hevc;
    Input input;
    // Whether a rate written into the open context takes effect. If not, `setBitrate` drops the
    // context.
    bool changesBitrateLive;
    // Pairs of key=value with commas between them; the single quotes keep an encoder's own
    // colon-separated list together as one value.
    const char* options;
};

constexpr const char* nvencOptions = "preset=p1,tune=ull,zerolatency=1,delay=0,rc-lookahead=0,forced-idr=1";
constexpr const char* vaapiOptions = "async_depth=1";

/// Hardware first. Whether it is there shows only when it is opened.
constexpr Backend backends[] = {
    {"hevc_nvenc", true, Backend::Input::biPlanar, true, nvencOptions},
    {"h264_nvenc", false, Backend::Input::biPlanar, true, nvencOptions},
    {"hevc_vaapi", true, Backend::Input::vaapiSurface, false, vaapiOptions},
    {"h264_vaapi", false, Backend::Input::vaapiSurface, false, vaapiOptions},
    {"libx265", true, Backend::Input::planar, false,
     "preset=ultrafast,tune=zerolatency,forced-idr=1,threads=1,"
     "x265-params='scenecut=0:open-gop=0:info=0:log-level=none'"},
    {"libx264", false, Backend::Input::planar, true,
     "preset=ultrafast,tune=zerolatency,forced-idr=1,threads=0,thread_type=slice,x264-params='scenecut=0:deblock=1'"},
};

// FFmpeg reports errors as negative numbers. The exception sends `VideoCompressor::open` on to the
// next backend and makes `convert` give null, but from `encode` it reaches the caller.
void check(int result, std::string_view operation) {
    if (result >= 0) return;
    char reason[AV_ERROR_MAX_STRING_SIZE];
    throw VideoCompressorError(fmt::format("{}: {}", operation, av_make_error_string(reason, sizeof reason, result)));
}

bool isHEVC(Profile profile) {
    return profile == Profile::hevcMain || profile == Profile::hevcMain10;
}

// Indexed by the enumerator's value, so the table has to keep the order in which `Profile`
// declares its values.
int profileNumber(Profile profile) {
    constexpr int numbers[] = {FF_PROFILE_H264_MAIN, FF_PROFILE_H264_HIGH, FF_PROFILE_HEVC_MAIN,
                               FF_PROFILE_HEVC_MAIN_10};
    return numbers[int(profile)];
}

// For VA-API this is the layout inside the surface, and of the picture uploaded to it; the
// encoder's own pixel format is then AV_PIX_FMT_VAAPI.
AVPixelFormat sampleFormat(const Backend& backend, Profile profile) {
    const bool tenBit = profile == Profile::hevcMain10;
    if (backend.input == Backend::Input::planar) return tenBit ? AV_PIX_FMT_YUV420P10 : AV_PIX_FMT_YUV420P;
    return tenBit ? AV_PIX_FMT_P010 : AV_PIX_FMT_NV12;
}

// `encode` moves the frame out, so a picture can be encoded only once.
struct FramePicture final : VideoCompressor::Picture {
    Owned<AVFrame> frame = own(av_frame_alloc());
};

/// Scales RGB pictures into pooled Y'CbCr ones.
class Converter {
public:
    // A negative size, FFmpeg's answer to dimensions that it refuses, counts as 0 here; the error
    // then shows when a picture is laid out. 1920 by 1080 in 8-bit 4:2:0 takes 3,110,400 bytes,
    // plus 64 to spare.
    Converter(Size size, AVPixelFormat format)
        : size_(size), format_(format),
          pool_(own(av_buffer_pool_init(
              std::max(av_image_get_buffer_size(format, size.width, size.height, rowAlignment), 0) + rowAlignment,
              nullptr))) {}

    std::unique_ptr<FramePicture> convert(const PixelBuffer& pixels) {
        const Owned<AVFrame> source = borrow(pixels);
        // A scaler serves one source size and format. The two are noted only after a new one was
        // made, so if that throws, the old scaler still matches its description.
        if (!scaler_ || pixels.size != sourceSize_ || pixels.format != sourceFormat_) {
            scaler_ = makeScaler(*source);
            sourceSize_ = pixels.size;
            sourceFormat_ = pixels.format;
        }

        auto picture = std::make_unique<FramePicture>();
        AVFrame& target = *picture->frame;
        describe(target, size_, format_);
        // Without a buffer here, sws_scale_frame would allocate its own. The memory returns to the
        // pool when the frame is freed, and FFmpeg keeps the pool alive until then, so a picture
        // may outlive the converter.
        target.buf[0] = own(av_buffer_pool_get(pool_.get())).release();
        check(av_image_fill_arrays(target.data, target.linesize, target.buf[0]->data, format_, size_.width,
                                   size_.height, rowAlignment),
              "laying out a picture");
        check(sws_scale_frame(scaler_.get(), &target, source.get()), "converting a picture");
        return picture;
    }

private:
    static void describe(AVFrame& frame, Size size, AVPixelFormat format) {
        frame.width = size.width;
        frame.height = size.height;
        frame.format = format;
    }

    // Wraps the pixels without copying or owning them: they must stay alive until the scaling is
    // done, and releasing the buffer does nothing.
    static Owned<AVFrame> borrow(const PixelBuffer& pixels) {
        auto frame = own(av_frame_alloc());
        describe(*frame, pixels.size,
                 pixels.format == PixelBuffer::Format::bgra8 ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_X2RGB10LE);
        frame->data[0] = const_cast<std::uint8_t*>(pixels.pixels.data());
        frame->linesize[0] = int(pixels.bytesPerRow);
        // A frame without a buffer reference would be copied.
        const auto keep = [](void*, std::uint8_t*) {};
        frame->buf[0] =
            own(av_buffer_create(frame->data[0], pixels.pixels.size(), keep, nullptr, AV_BUFFER_FLAG_READONLY))
                .release();
        return frame;
    }

    Owned<SwsContext> makeScaler(const AVFrame& source) const {
        auto scaler = own(sws_alloc_context());
        const std::pair<const char*, int> options[] = {
            {"srcw", source.width},        {"srch", source.height},
            {"src_format", source.format}, {"dstw", size_.width},
            {"dsth", size_.height},        {"dst_format", format_},
            {"sws_flags", SWS_BILINEAR},   {"threads", int(std::thread::hardware_concurrency())}};
        // sws_getContext has no argument for the threads, hence the options, which must be set
        // before sws_init_context. A thread count of 0, for an unknown processor, leaves the
        // choice to the scaler.
        for (const auto& [name, value] : options)
            check(av_opt_set_int(scaler.get(), name, value, 0), name);
        check(sws_init_context(scaler.get(), nullptr, nullptr), "opening the scaler");

        // Contrast and saturation are 16.16 fixed point, where 1 << 16 is 1.0. Full-range RGB
        // becomes video range, with 8-bit luma from 16 to 235, which must match the `color_range`
        // that `open` declares.
        constexpr int fullRange = 1, videoRange = 0, unchanged = 1 << 16;
        const int* const bt709 = sws_getCoefficients(SWS_CS_ITU709);
        check(sws_setColorspaceDetails(scaler.get(), bt709, fullRange, bt709, videoRange, 0, unchanged, unchanged),
              "choosing the colours");
        return scaler;
    }

    const Size size_;
    const AVPixelFormat format_;
    const Owned<AVBufferPool> pool_;
    Owned<SwsContext> scaler_;
    Size sourceSize_;
    PixelBuffer::Format sourceFormat_{};
};

class FFmpegVideoCompressor final : public VideoCompressor {
public:
    FFmpegVideoCompressor(const Backend& backend, const Settings& settings)
        : backend_(backend), settings_(settings), converter_(settings.size, sampleFormat(backend, settings.profile)) {
        // Must come before `open`, which chooses the context's pixel format by whether there are
        // surfaces.
        if (backend.input == Backend::Input::vaapiSurface) makeSurfaces();
        open();
        // Some drivers open and then fail, or hold pictures back. That must show while there are others to try.
        if (backend.input != Backend::Input::planar) {
            const auto black = PixelBuffer::paint({16, 16}, [](int, int) { return 0; });
            encode(*converter_.convert(black), {}, true);
            // Starts afresh, so that the first real picture does not refer to the black one.
            open();
        }
    }

    std::unique_ptr<Picture> convert(const PixelBuffer& pixels) override {
        try {
            return converter_.convert(pixels);
        } catch (const VideoCompressorError&) {
            // Only errors raised by `check` become null; a failed allocation still leaves as
            // `std::bad_alloc`.
            return nullptr;
        }
    }

    std::optional<Coded> encode(Picture& picture, Duration time, bool forceKeyFrame) override {
        if (!context_) open();
        // The cast is unchecked: the picture must come from the `convert` of a compressor like
        // this one, with the same size and format.
        Owned<AVFrame> frame = std::move(static_cast<FramePicture&>(picture).frame);
        if (surfaces_) frame = upload(*frame);
        // Time stamps must rise strictly, even across a reopened encoder. After 5000, a time of
        // 4000 microseconds becomes 5001.
        lastTime_ = std::max(std::chrono::floor<std::chrono::microseconds>(time), lastTime_ + 1us);
        frame->pts = lastTime_.count();
        frame->pict_type = forceKeyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        check(avcodec_send_frame(context_.get(), frame.get()), backend_.name);

        const auto packet = own(av_packet_alloc());
        // An encoder that wants more input first answers EAGAIN, which is negative too and so
        // throws.
        check(avcodec_receive_packet(context_.get(), packet.get()), backend_.name);
        Coded coded = repackAnnexB({packet->data, std::size_t(packet->size)}, backend_.hevc);
        if (coded.nalUnits.empty()) return std::nullopt;
        coded.keyframe = packet->flags & AV_PKT_FLAG_KEY;
        // The context does not ask for global headers, so the sets come within the stream. They
        // are passed on with key frames only.
        if (!coded.keyframe) coded.parameterSets.clear();
        return coded;
    }

    void setBitrate(std::int64_t bitrate) override {
        settings_.bitrate = bitrate;
        // Without a context the stored rate is enough, since `open` applies it.
        if (context_ && backend_.changesBitrateLive)
            applyBitrate(*context_);
        else
            context_.reset();
    }

private:
    void applyBitrate(AVCodecContext& context) const {
        // An equal maximum keeps the rate from rising above its average. The buffer is in bits:
        // 8,000,000 bits a second give 2,000,000.
        context.bit_rate = context.rc_max_rate = settings_.bitrate;
        context.rc_buffer_size = saturate<int>(double(settings_.bitrate) * rateWindowSeconds);
    }

    void open() {
        // The old encoder goes first, so the two never hold a session together. If opening fails,
        // the context stays null and the next `encode` tries again.
        context_.reset();
        const AVCodec* const codec = avcodec_find_encoder_by_name(backend_.name);
        if (!codec) check(AVERROR_ENCODER_NOT_FOUND, backend_.name);

        auto context = own(avcodec_alloc_context3(codec));
        context->width = settings_.size.width;
        context->height = settings_.size.height;
        context->pix_fmt = surfaces_ ? AV_PIX_FMT_VAAPI : sampleFormat(backend_, settings_.profile);
        if (surfaces_) context->hw_frames_ctx = own(av_buffer_ref(surfaces_.get())).release();
        context->profile = profileNumber(settings_.profile);
        // Microseconds, the unit of `pts` in `encode`.
        context->time_base = {1, 1'000'000};
        context->framerate = av_d2q(settings_.frameRate, 100'000);
        context->gop_size = settings_.keyFrameInterval.value_or(endlessGroup);
        // A B picture refers to a later one, so the encoder would have to hold it back.
        context->max_b_frames = 0;
        context->color_primaries = AVCOL_PRI_BT709;
        context->color_trc = AVCOL_TRC_BT709;
        context->colorspace = AVCOL_SPC_BT709;
        context->color_range = AVCOL_RANGE_MPEG;
        applyBitrate(*context);

        // An option that this version of the encoder lacks is left over, which does no harm.
        AVDictionary* options = nullptr;
        int result = av_dict_parse_string(&options, backend_.options, "=", ",", 0);
        if (result >= 0) result = avcodec_open2(context.get(), codec, &options);
        // Nothing owns the dictionary, so it is freed before `check` can throw.
        av_dict_free(&options);
        check(result, backend_.name);
        context_ = std::move(context);
    }

    void makeSurfaces() {
        AVBufferRef* opened = nullptr;
        check(av_hwdevice_ctx_create(&opened, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0), "opening VA-API");
        // The frames context takes its own reference to the device, so this one may end with the
        // function.
        const Owned<AVBufferRef> device(opened);
        surfaces_ = own(av_hwframe_ctx_alloc(device.get()));
        auto& surfaces = *reinterpret_cast<AVHWFramesContext*>(surfaces_->data);
        surfaces.format = AV_PIX_FMT_VAAPI;
        surfaces.sw_format = sampleFormat(backend_, settings_.profile);
        surfaces.width = settings_.size.width;
        surfaces.height = settings_.size.height;
        check(av_hwframe_ctx_init(surfaces_.get()), "making video surfaces");
    }

    // Only samples are transferred. The time and the picture type must be set on the surface
    // afterwards, as `encode` does.
    Owned<AVFrame> upload(const AVFrame& frame) const {
        auto surface = own(av_frame_alloc());
        check(av_hwframe_get_buffer(surfaces_.get(), surface.get(), 0), "taking a video surface");
        check(av_hwframe_transfer_data(surface.get(), &frame, 0), "filling a video surface");
        return surface;
    }

    // Refers into the `backends` table, which lasts as long as the program.
    const Backend& backend_;
    Settings settings_;
    Converter converter_;
    // Null unless the backend takes VA-API surfaces.
    Owned<AVBufferRef> surfaces_;
    /// Null between a change that needs a fresh encoder and the next picture.
    Owned<AVCodecContext> context_;
    // One below zero, so that the first time stamp can be 0.
    std::chrono::microseconds lastTime_{-1};
};

} // namespace

std::unique_ptr<VideoCompressor> VideoCompressor::open(const Settings& settings) {
    ffmpeg::silenceLog();
    if (settings.size.empty()) return nullptr;
    for (const Backend& backend : backends) {
        if (backend.hevc != isHEVC(settings.profile)) continue;
        // The constructor throws when the encoder is missing, does not open or fails its trial
        // picture.
        try {
            return std::make_unique<FFmpegVideoCompressor>(backend, settings);
        } catch (const VideoCompressorError&) {
            continue;
        }
    }
    return nullptr;
}

} // namespace lumivar::platform
