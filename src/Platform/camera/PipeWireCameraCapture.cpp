#include "Platform/camera/PipeWireCameraCapture.h"

#include "Platform/audio/PipeWireLoop.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace lumivar::platform {
namespace {

/// The layouts that we turn into four bytes a pixel, blue first.
constexpr std::array offered{SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA,
                             SPA_VIDEO_FORMAT_YUY2};

struct CameraSearch {
    bool found = false;
};

void registryGlobal(void* data, std::uint32_t, std::uint32_t, const char* type, std::uint32_t,
                    const spa_dict* properties) {
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || !properties) return;
    const char* kind = spa_dict_lookup(properties, PW_KEY_MEDIA_CLASS);
    if (kind && std::strcmp(kind, "Video/Source") == 0) static_cast<CameraSearch*>(data)->found = true;
}

std::uint8_t clampByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

/// BT.601 in video range, which is what webcams send.
void yuvToBgrx(int y, int u, int v, std::uint8_t* out) {
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    out[0] = clampByte((c + 516 * d + 128) >> 8);
    out[1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = clampByte((c + 409 * e + 128) >> 8);
    out[3] = 255;
}

} // namespace

struct PipeWireCameraCapture::Stream {
    OnPicture onPicture;
    pw_stream* stream = nullptr;
    spa_hook hook{};
    spa_video_info_raw format{};

    static void paramChanged(void* data, std::uint32_t id, const spa_pod* parameter) {
        auto& self = *static_cast<Stream*>(data);
        if (id != SPA_PARAM_Format || !parameter) return;
        spa_video_info_raw format{};
        if (spa_format_video_raw_parse(parameter, &format) >= 0) self.format = format;
    }

    /// On the loop's thread.
    static void process(void* data) {
        auto& self = *static_cast<Stream*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self.stream);
        if (!buffer) return;
        const spa_data& plane = buffer->buffer->datas[0];
        if (plane.data && plane.chunk) self.deliver(plane);
        pw_stream_queue_buffer(self.stream, buffer);
    }

    void deliver(const spa_data& plane) const {
        const int width = static_cast<int>(format.size.width);
        const int height = static_cast<int>(format.size.height);
        const std::size_t inStride = plane.chunk->stride > 0 ? static_cast<std::size_t>(plane.chunk->stride)
                                                             : static_cast<std::size_t>(width) *
                                                                   (format.format == SPA_VIDEO_FORMAT_YUY2 ? 2 : 4);
        const std::size_t offset = std::min<std::size_t>(plane.chunk->offset, plane.maxsize);
        const std::size_t available = std::min<std::size_t>(plane.chunk->size, plane.maxsize - offset);
        if (width <= 0 || height <= 0 || available < inStride * static_cast<std::size_t>(height)) return;
        const auto* in = static_cast<const std::uint8_t*>(plane.data) + offset;

        PixelBuffer picture{.size = {width, height}, .bytesPerRow = static_cast<std::size_t>(width) * 4};
        std::vector<std::uint8_t> pixels(picture.bytesPerRow * static_cast<std::size_t>(height));
        const bool swapped = format.format == SPA_VIDEO_FORMAT_RGBx || format.format == SPA_VIDEO_FORMAT_RGBA;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = in + static_cast<std::size_t>(y) * inStride;
            std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * picture.bytesPerRow;
            if (format.format == SPA_VIDEO_FORMAT_YUY2) {
                for (int x = 0; x + 1 < width; x += 2, row += 4, out += 8) {
                    yuvToBgrx(row[0], row[1], row[3], out);
                    yuvToBgrx(row[2], row[1], row[3], out + 4);
                }
            } else if (swapped) {
                for (int x = 0; x < width; ++x, row += 4, out += 4) {
                    out[0] = row[2];
                    out[1] = row[1];
                    out[2] = row[0];
                    out[3] = 255;
                }
            } else {
                std::memcpy(out, row, picture.bytesPerRow);
            }
        }
        picture.pixels = Bytes(std::move(pixels));
        onPicture(picture);
    }
};

bool PipeWireCameraCapture::available() {
    const auto loop = PipeWireLoop::connect("lumivar.camera-search");
    if (!loop) return false;
    const PipeWireLoop::Locked locked(*loop);
    pw_registry* registry = pw_core_get_registry(loop->core(), PW_VERSION_REGISTRY, 0);
    if (!registry) return false;
    CameraSearch search;
    spa_hook hook{};
    static constexpr pw_registry_events events = {.version = PW_VERSION_REGISTRY_EVENTS, .global = registryGlobal};
    pw_registry_add_listener(registry, &hook, &events, &search);
    loop->roundTrip();
    spa_hook_remove(&hook);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
    return search.found;
}

std::unique_ptr<PipeWireCameraCapture> PipeWireCameraCapture::open(OnPicture onPicture) {
    auto loop = PipeWireLoop::connect("lumivar.camera-capture");
    if (!loop) return nullptr;
    std::unique_ptr<PipeWireCameraCapture> capture(new PipeWireCameraCapture(loop));
    capture->stream_ = std::make_unique<Stream>(Stream{.onPicture = std::move(onPicture)});
    Stream& stream = *capture->stream_;

    const PipeWireLoop::Locked locked(*loop);
    pw_properties* properties = pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                  PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_APP_NAME, "Lumivar", nullptr);
    stream.stream = pw_stream_new(loop->core(), "Lumivar camera", properties);
    if (!stream.stream) return nullptr;
    static constexpr pw_stream_events events = {
        .version = PW_VERSION_STREAM_EVENTS, .param_changed = Stream::paramChanged, .process = Stream::process};
    pw_stream_add_listener(stream.stream, &stream.hook, &events, &stream);

    std::array<std::uint8_t, 1024> space{};
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
    const spa_rectangle wanted{1280, 720}, smallest{1, 1}, largest{4096, 4096};
    const spa_fraction rate{30, 1}, slowest{0, 1}, fastest{120, 1};
    spa_pod_frame frame{};
    spa_pod_builder_push_object(&builder, &frame, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_add(&builder, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype,
                        SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), 0);
    spa_pod_builder_prop(&builder, SPA_FORMAT_VIDEO_format, 0);
    spa_pod_frame choice{};
    spa_pod_builder_push_choice(&builder, &choice, SPA_CHOICE_Enum, 0);
    spa_pod_builder_id(&builder, offered[0]);
    for (const auto layout : offered)
        spa_pod_builder_id(&builder, layout);
    spa_pod_builder_pop(&builder, &choice);
    spa_pod_builder_add(&builder, SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&wanted, &smallest, &largest),
                        SPA_FORMAT_VIDEO_framerate, SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest), 0);
    const spa_pod* formats[] = {static_cast<const spa_pod*>(spa_pod_builder_pop(&builder, &frame))};
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
    if (pw_stream_connect(stream.stream, PW_DIRECTION_INPUT, PW_ID_ANY, flags, formats, 1) != 0) return nullptr;
    return capture;
}

PipeWireCameraCapture::PipeWireCameraCapture(std::shared_ptr<PipeWireLoop> loop) : loop_(std::move(loop)) {}

PipeWireCameraCapture::~PipeWireCameraCapture() {
    if (!stream_) return;
    const PipeWireLoop::Locked locked(*loop_);
    if (stream_->stream) pw_stream_destroy(stream_->stream);
}

} // namespace lumivar::platform
