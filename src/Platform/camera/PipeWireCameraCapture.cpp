/*
 * Finds the default camera among PipeWire's nodes and records it, handing on each usable frame as
 * a picture of four bytes a pixel, blue first. A search collects the video sources and the session
 * manager's choice through registry and metadata callbacks during two round trips. Opening makes a
 * loop of its own, aims a stream at the camera found and returns; the pictures follow on the
 * loop's thread once a format is agreed. The functions that search, open and tear down hold the
 * loop's lock, which keeps them apart from those callbacks.
 */
#include "Platform/camera/PipeWireCameraCapture.h"

#include "Platform/pipewire/PipeWireConnection.h"
#include "Platform/pipewire/PipeWireFormats.h"
#include "Platform/pipewire/PipeWireLoop.h"

#include <nlohmann/json.hpp>
#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {
namespace {

/// The layouts that we turn into four bytes a pixel, blue first.
constexpr std::array<std::uint32_t, 5> offered{SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA, SPA_VIDEO_FORMAT_RGBx,
                                               SPA_VIDEO_FORMAT_RGBA, SPA_VIDEO_FORMAT_YUY2};

constexpr const char* defaultCameraKey = "default.video.source";

// `name` is the node's name, by which the default is matched and the stream aimed; `label` is what
// people see.
struct Camera {
    std::string name;
    std::string label;
    int priority = 0;
};

/// The cameras that the registry lists, and the one that the session manager makes the default, by node name.
struct CameraSearch {
    pw_registry* registry = nullptr;
    std::vector<Camera> cameras;
    pw_metadata* metadata = nullptr;
    spa_hook metadataHook{};
    std::optional<std::string> defaultName;

    // The camera named as default wins. Otherwise the highest priority does: of 900 and 1000 the
    // second is taken, and of equals the one listed first. While defaultName is empty it matches
    // no camera.
    std::optional<Camera> chosen() const {
        if (cameras.empty()) return std::nullopt;
        const auto named =
            std::ranges::find_if(cameras, [&](const Camera& camera) { return camera.name == defaultName; });
        if (named != cameras.end()) return *named;
        // A session manager that names none, or names one that has gone, still ranks them.
        return *std::ranges::max_element(cameras, {}, &Camera::priority);
    }
};

// An empty value counts as missing, so that the callers' fallbacks apply to it too.
const char* lookup(const spa_dict* properties, const char* key) {
    const char* value = spa_dict_lookup(properties, key);
    return value && *value ? value : nullptr;
}

/// The value is JSON, `{"name": "<node name>"}`.
int metadataProperty(void* data, std::uint32_t subject, const char* key, const char*, const char* value) {
    auto& search = *static_cast<CameraSearch*>(data);
    // Properties about the session as a whole have the core's id as their subject; those of single
    // nodes are passed over.
    if (subject != PW_ID_CORE || !key || std::strcmp(key, defaultCameraKey) != 0) return 0;
    // The last argument turns exceptions off, which must not pass through PipeWire's C code. Text
    // that does not parse, such as that of a null value, gives a discarded result, which is no
    // object, and the name found earlier stays.
    const auto json = nlohmann::json::parse(value ? value : "", nullptr, false);
    if (json.is_object() && json.contains("name") && json["name"].is_string())
        search.defaultName = json["name"].get<std::string>();
    return 0;
}

// Called for every object in the registry. It binds the first metadata object named "default",
// whose properties then arrive through metadataProperty, and lists the nodes that are video
// sources.
void registryGlobal(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                    const spa_dict* properties) {
    auto& search = *static_cast<CameraSearch*>(data);
    if (!properties) return;
    if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0) {
        const char* name = lookup(properties, PW_KEY_METADATA_NAME);
        if (search.metadata || !name || std::strcmp(name, "default") != 0) return;
        search.metadata = static_cast<pw_metadata*>(
            pw_registry_bind(search.registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
        if (!search.metadata) return;
        // Static because the listener keeps a pointer to the table, not a copy.
        static constexpr pw_metadata_events events = {.version = PW_VERSION_METADATA_EVENTS,
                                                      .property = metadataProperty};
        pw_metadata_add_listener(search.metadata, &search.metadataHook, &events, &search);
        return;
    }
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0) return;
    const char* kind = lookup(properties, PW_KEY_MEDIA_CLASS);
    const char* name = lookup(properties, PW_KEY_NODE_NAME);
    if (!kind || std::strcmp(kind, "Video/Source") != 0 || !name) return;
    // The label is the description, else the nick, else the node's name, so it is never empty.
    const char* label = lookup(properties, PW_KEY_NODE_DESCRIPTION);
    if (!label) label = lookup(properties, PW_KEY_NODE_NICK);
    const char* priority = lookup(properties, PW_KEY_PRIORITY_SESSION);
    // A node without a priority ranks as 0.
    search.cameras.push_back({name, label ? label : name, priority ? std::atoi(priority) : 0});
}

/// The camera to record, if there is one. Locked, not on the loop's thread.
std::optional<Camera> findCamera(const PipeWireLoop& loop) {
    // The callbacks write into this local object, so both proxies are released before it goes out
    // of scope.
    CameraSearch search;
    search.registry = pw_core_get_registry(loop.core(), PW_VERSION_REGISTRY, 0);
    if (!search.registry) return std::nullopt;
    spa_hook hook{};
    static constexpr pw_registry_events events = {.version = PW_VERSION_REGISTRY_EVENTS, .global = registryGlobal};
    pw_registry_add_listener(search.registry, &hook, &events, &search);
    // The first trip brings every object, the second the metadata's properties.
    loop.roundTrip();
    loop.roundTrip();
    releaseProxy(search.metadata, search.metadataHook);
    releaseProxy(search.registry, hook);
    return search.chosen();
}

// The colour conversion can overshoot at either end, and a plain cast would wrap: 260 would turn
// into 4.
std::uint8_t clampByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

/// BT.601 in video range, which is what webcams send.
void yuvToBgrx(int y, int u, int v, std::uint8_t* out) {
    // Fixed point in 256ths: 298 stretches luma from 16–235 to 0–255, and the 128 added below
    // rounds. With neutral chroma, y = 235 gives 298 · 219 + 128 = 65390, which shifted by 8 is
    // 255; y = 16 gives 0.
    const int c = 298 * (y - 16);
    const int d = u - 128;
    const int e = v - 128;
    out[0] = clampByte((c + 516 * d + 128) >> 8);
    out[1] = clampByte((c - 100 * d - 208 * e + 128) >> 8);
    out[2] = clampByte((c + 409 * e + 128) >> 8);
    out[3] = 255;
}

} // namespace

// What the stream's callbacks work on. PipeWire holds its address as their data, so it lives on
// the heap and must not move once the listener is added.
struct PipeWireCameraCapture::Stream {
    OnPicture onPicture;
    pw_stream* stream = nullptr;
    spa_hook hook{};
    // All zero until a format is agreed; the width of 0 makes deliver() drop what comes before
    // that.
    spa_video_info_raw format{};

    static void paramChanged(void* data, std::uint32_t id, const spa_pod* parameter) {
        auto& self = *static_cast<Stream*>(data);
        if (id != SPA_PARAM_Format || !parameter) return;
        spa_video_info_raw format{};
        // Parsed into a local first, so that a format that fails to parse leaves the current one
        // untouched.
        if (spa_format_video_raw_parse(parameter, &format) >= 0) self.format = format;
    }

    /// On the loop's thread.
    static void process(void* data) {
        auto& self = *static_cast<Stream*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self.stream);
        if (!buffer) return;
        // One plane is enough, as the offered layouts all keep a pixel's parts together.
        const spa_data& plane = buffer->buffer->datas[0];
        if (plane.data && plane.chunk) self.deliver(plane);
        // Goes back even when nothing was delivered. A buffer that is kept is lost to the stream,
        // which would soon have none left to fill. The pixels must therefore be copied before
        // this.
        pw_stream_queue_buffer(self.stream, buffer);
    }

    // Copies one frame into a picture that owns its pixels, with rows packed tight, so the
    // receiver may keep it after the buffer has gone back.
    void deliver(const spa_data& plane) const {
        const int width = static_cast<int>(format.size.width);
        const int height = static_cast<int>(format.size.height);
        // Without a stride the rows are taken as unpadded: at a width of 640 that is 1280 bytes
        // for YUY2 and 2560 for the other layouts.
        const std::size_t inStride = plane.chunk->stride > 0 ? static_cast<std::size_t>(plane.chunk->stride)
                                                             : static_cast<std::size_t>(width) *
                                                                   (format.format == SPA_VIDEO_FORMAT_YUY2 ? 2 : 4);
        // Capped at the buffer's size, so that the subtraction in the next line cannot wrap
        // around.
        const std::size_t offset = std::min<std::size_t>(plane.chunk->offset, plane.maxsize);
        const std::size_t available = std::min<std::size_t>(plane.chunk->size, plane.maxsize - offset);
        // Frames with less data than a stride for every row are dropped whole. At 640 by 480 in
        // YUY2 without padding, that takes 614400 bytes.
        if (width <= 0 || height <= 0 || available < inStride * static_cast<std::size_t>(height)) return;
        const auto* in = static_cast<const std::uint8_t*>(plane.data) + offset;

        PixelBuffer picture{.size = {width, height}, .bytesPerRow = static_cast<std::size_t>(width) * 4};
        std::vector<std::uint8_t> pixels(picture.bytesPerRow * static_cast<std::size_t>(height));
        const bool swapped = format.format == SPA_VIDEO_FORMAT_RGBx || format.format == SPA_VIDEO_FORMAT_RGBA;
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = in + static_cast<std::size_t>(y) * inStride;
            std::uint8_t* out = pixels.data() + static_cast<std::size_t>(y) * picture.bytesPerRow;
            if (format.format == SPA_VIDEO_FORMAT_YUY2) {
                // Four bytes hold two pixels, as Y, U, Y, V: each has its own luma and both share
                // the chroma. The condition x + 1 < width keeps the second pixel inside the row.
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
                // Already blue first. Copied row by row because the input's stride may be longer
                // than the 4 · width bytes of the output.
                std::memcpy(out, row, picture.bytesPerRow);
            }
        }
        picture.pixels = Bytes(std::move(pixels));
        onPicture(picture);
    }
};

// Searches over the connection it is given, where open() makes its own. The lock is declared after
// the loop and so ends before this reference to the loop does.
bool PipeWireCameraCapture::available(PipeWireConnection& connection) {
    const auto loop = connection.get();
    if (!loop) return false;
    const PipeWireLoop::Locked locked(*loop);
    return findCamera(*loop).has_value();
}

PipeWireCameraCapture::Opened PipeWireCameraCapture::open(OnPicture onPicture) {
    auto loop = PipeWireLoop::connect("lumivar.camera-capture");
    if (!loop) return Failure::noCamera;
    const PipeWireLoop::Locked locked(*loop);
    const auto camera = findCamera(*loop);
    if (!camera) return Failure::noCamera;
    // From here on the capture owns what is made, so each early return below cleans up through its
    // destructor.
    std::unique_ptr<PipeWireCameraCapture> capture(new PipeWireCameraCapture(loop, camera->label));
    capture->stream_ = std::make_unique<Stream>(Stream{.onPicture = std::move(onPicture)});
    Stream& stream = *capture->stream_;

    // Aimed at the camera found, so that the one named is the one recorded.
    pw_properties* properties =
        pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_MEDIA_ROLE, "Camera",
                          PW_KEY_APP_NAME, "Lumivar", PW_KEY_TARGET_OBJECT, camera->name.c_str(), nullptr);
    // pw_stream_new takes over the properties, even when it fails, so they are not freed here.
    stream.stream = pw_stream_new(loop->core(), "Lumivar camera", properties);
    if (!stream.stream) return Failure::refused;
    static constexpr pw_stream_events events = {
        .version = PW_VERSION_STREAM_EVENTS, .param_changed = Stream::paramChanged, .process = Stream::process};
    pw_stream_add_listener(stream.stream, &stream.hook, &events, &stream);

    std::array<std::uint8_t, 1024> space{};
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
    // Only the preference is 1280 by 720 at 30 pictures a second. The wide limits let a camera
    // without that mode agree on another, which paramChanged then records.
    const VideoOffer offer{.layouts = offered,
                           .size = {.preferred = {1280, 720}, .smallest = {1, 1}, .largest = {4096, 4096}},
                           .rate = {.preferred = {30, 1}, .smallest = {0, 1}, .largest = {120, 1}}};
    const spa_pod* formats[] = {videoFormat(builder, offer)};
    // AUTOCONNECT has the session manager link the stream to its target. MAP_BUFFERS gives the
    // planes addresses that can be read; process() skips a plane without one.
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
    // Success means that the request was accepted; linking and agreeing on a format happen later
    // on the loop's thread.
    if (pw_stream_connect(stream.stream, PW_DIRECTION_INPUT, PW_ID_ANY, flags, formats, 1) != 0)
        return Failure::refused;
    return capture;
}

PipeWireCameraCapture::PipeWireCameraCapture(std::shared_ptr<PipeWireLoop> loop, std::string name)
    : loop_(std::move(loop)), name_(std::move(name)) {}

PipeWireCameraCapture::~PipeWireCameraCapture() {
    if (!stream_) return;
    // The stream asks for no realtime processing, so process() runs on the loop's thread, and
    // taking the lock waits for a picture under way. Once the stream is destroyed no callback can
    // reach the Stream object, which is freed after this body.
    const PipeWireLoop::Locked locked(*loop_);
    if (stream_->stream) pw_stream_destroy(stream_->stream);
}

} // namespace lumivar::platform
