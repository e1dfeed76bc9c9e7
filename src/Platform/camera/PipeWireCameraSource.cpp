#include "Platform/camera/PipeWireCameraSource.h"

#include "Base/Log.h"
#include "Platform/pipewire/PipeWireLoop.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace lumivar::platform {

struct PipeWireCameraSource::Node {
    Settings settings;
    OnShown onShown;
    pw_stream* stream = nullptr;
    spa_hook hook{};
    bool shown = false;
    /// The newest frame, not yet handed to PipeWire. Touched with the loop locked only.
    std::vector<std::uint8_t> pending;
    bool fresh = false;
    /// The buffers that the stream shares with its readers now.
    std::vector<pw_buffer*> buffers;

    std::size_t stride() const {
        return settings.layout == Layout::nv12 ? static_cast<std::size_t>(settings.width)
                                               : static_cast<std::size_t>(settings.width) * 4;
    }
    std::size_t bytes() const {
        const auto pixels = static_cast<std::size_t>(settings.width) * static_cast<std::size_t>(settings.height);
        return settings.layout == Layout::nv12 ? pixels * 3 / 2 : pixels * 4;
    }

    static void stateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
        auto& node = *static_cast<Node*>(data);
        const bool shown = state == PW_STREAM_STATE_STREAMING;
        if (shown == node.shown) return;
        node.shown = shown;
        node.onShown(shown);
    }

    static void paramChanged(void* data, std::uint32_t id, const spa_pod* parameter) {
        auto& node = *static_cast<Node*>(data);
        if (id != SPA_PARAM_Format || !parameter) return;
        std::array<std::uint8_t, 1024> space{};
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
        const spa_pod* buffers[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
            SPA_POD_Int(static_cast<int>(node.bytes())), SPA_PARAM_BUFFERS_stride,
            SPA_POD_Int(static_cast<int>(node.stride()))))};
        pw_stream_update_params(node.stream, buffers, 1);
    }

    static void addBuffer(void* data, pw_buffer* buffer) { static_cast<Node*>(data)->buffers.push_back(buffer); }
    static void removeBuffer(void* data, pw_buffer* buffer) { std::erase(static_cast<Node*>(data)->buffers, buffer); }

    /// A buffer's busy count is how many hold it: we while we write it, each reader while it reads it. A reader that
    /// hands back a buffer that it never took, as pw-v4l2 does with every buffer when the program queues them at its
    /// start, counts below zero; the count is unsigned, so it wraps and the buffer reads as held for good. Once every
    /// buffer is, no frame leaves, for that reader and for every later one, until the buffers are made anew. A count
    /// below zero means nobody holds the buffer: it is set back to zero. Answers whether any was.
    bool releaseStranded() {
        bool released = false;
        for (pw_buffer* buffer : buffers) {
            auto* busy = static_cast<spa_meta_busy*>(
                spa_buffer_find_meta_data(buffer->buffer, SPA_META_Busy, sizeof(spa_meta_busy)));
            if (!busy) continue;
            std::atomic_ref<std::uint32_t> count(busy->count);
            std::uint32_t seen = count.load();
            while (static_cast<std::int32_t>(seen) < 0) {
                if (count.compare_exchange_weak(seen, 0)) released = true;
            }
        }
        return released;
    }

    /// On the loop's thread, with its lock held.
    static void process(void* data) {
        auto& node = *static_cast<Node*>(data);
        if (!node.fresh) return;
        pw_buffer* buffer = pw_stream_dequeue_buffer(node.stream);
        if (!buffer && node.releaseStranded()) {
            logLine("camera: a reader gave back buffers that it never took; they are free again");
            buffer = pw_stream_dequeue_buffer(node.stream);
        }
        if (!buffer) return;
        spa_data& plane = buffer->buffer->datas[0];
        if (plane.data && plane.maxsize >= node.pending.size()) {
            std::memcpy(plane.data, node.pending.data(), node.pending.size());
            plane.chunk->offset = 0;
            plane.chunk->stride = static_cast<std::int32_t>(node.stride());
            plane.chunk->size = static_cast<std::uint32_t>(node.pending.size());
            node.fresh = false;
        }
        pw_stream_queue_buffer(node.stream, buffer);
    }
};

std::unique_ptr<PipeWireCameraSource> PipeWireCameraSource::publish(const Settings& settings, OnShown onShown) {
    auto loop = PipeWireLoop::connect("lumivar.camera-node");
    if (!loop) return nullptr;
    std::unique_ptr<PipeWireCameraSource> source(new PipeWireCameraSource(loop));
    source->node_ = std::make_unique<Node>(Node{.settings = settings, .onShown = std::move(onShown)});
    Node& node = *source->node_;
    node.pending.resize(node.bytes());

    const PipeWireLoop::Locked locked(*loop);
    pw_properties* properties =
        pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY,
                          "Capture", PW_KEY_MEDIA_ROLE, "Camera", PW_KEY_NODE_NAME, settings.name.c_str(),
                          PW_KEY_NODE_DESCRIPTION, settings.description.c_str(), nullptr);
    node.stream = pw_stream_new(loop->core(), settings.name.c_str(), properties);
    if (!node.stream) return nullptr;
    static constexpr pw_stream_events events = {.version = PW_VERSION_STREAM_EVENTS,
                                                .state_changed = Node::stateChanged,
                                                .param_changed = Node::paramChanged,
                                                .add_buffer = Node::addBuffer,
                                                .remove_buffer = Node::removeBuffer,
                                                .process = Node::process};
    pw_stream_add_listener(node.stream, &node.hook, &events, &node);

    std::array<std::uint8_t, 1024> space{};
    spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
    const spa_rectangle size{static_cast<std::uint32_t>(settings.width), static_cast<std::uint32_t>(settings.height)};
    const spa_fraction rate{static_cast<std::uint32_t>(settings.frameRate), 1};
    const spa_pod* formats[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
        &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_Id(settings.layout == Layout::nv12 ? SPA_VIDEO_FORMAT_NV12 : SPA_VIDEO_FORMAT_BGRx),
        SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
    const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS);
    if (pw_stream_connect(node.stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, formats, 1) != 0) {
        logLine("camera: PipeWire refused the camera's node");
        return nullptr;
    }
    return source;
}

PipeWireCameraSource::PipeWireCameraSource(std::shared_ptr<PipeWireLoop> loop) : loop_(std::move(loop)) {}

PipeWireCameraSource::~PipeWireCameraSource() {
    if (!node_) return;
    const PipeWireLoop::Locked locked(*loop_);
    if (node_->stream) pw_stream_destroy(node_->stream);
}

std::size_t PipeWireCameraSource::frameBytes() const {
    return node_->bytes();
}

void PipeWireCameraSource::send(const std::uint8_t* frame) {
    const PipeWireLoop::Locked locked(*loop_);
    if (!node_->shown) return;
    std::memcpy(node_->pending.data(), frame, node_->pending.size());
    node_->fresh = true;
    // The node drives its graph: each frame is one cycle.
    pw_stream_trigger_process(node_->stream);
}

} // namespace lumivar::platform
