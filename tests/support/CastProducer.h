#pragma once

#include "Base/Geometry.h"
#include "Platform/gnome/CastStream.h"

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace lumivar::test {

/// A new connection to this session's PipeWire daemon.
inline platform::Descriptor pipeWireSocket() {
    platform::Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{.sun_family = AF_UNIX};
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    const std::string path = std::string(folder ? folder : "") + "/pipewire-0";
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("no PipeWire socket at " + path);
    return socket;
}

/// A screen cast of our own on the host's PipeWire, sent as a compositor sends one: each buffer holds the whole
/// picture, and its metadata what changed and where the cursor is. Any thread, one at a time.
class CastProducer {
public:
    struct Options {
        Size size{320, 200};
        spa_video_format format = SPA_VIDEO_FORMAT_BGRx;
        /// Whether the buffers carry damage metadata.
        bool damage = true;
        bool cursor = true;
        /// Whether each buffer's header says when it was recorded, as a compositor's does.
        bool stamped = true;
    };

    /// As it goes into the cursor metadata: premultiplied RGBA.
    struct CursorBitmap {
        Size size;
        Point hotSpot;
        std::vector<std::uint8_t> rgba;
    };

    struct Cursor {
        /// Absent: off this display.
        std::optional<Point> position;
        /// Absent: as it was.
        std::optional<CursorBitmap> bitmap;
    };

    struct Frame {
        /// 0xRRGGBB, row by row; empty for a buffer that only moves the cursor.
        std::vector<std::uint32_t> pixels;
        /// Absent: none in the metadata.
        std::optional<std::vector<Rect>> damage;
        std::optional<Cursor> cursor;
    };

    explicit CastProducer(Options options) : options_(options) {
        pw_init(nullptr, nullptr);
        loop_ = pw_thread_loop_new("test-cast", nullptr);
        context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
        pw_thread_loop_start(loop_);
        const Locked locked(loop_);
        core_ = pw_context_connect(context_, nullptr, 0);
        if (!core_) throw std::runtime_error("no PipeWire daemon");
        stream_ = pw_stream_new(core_, "test cast",
                                pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                                                  PW_KEY_MEDIA_CATEGORY, "Source", nullptr));
        static constexpr pw_stream_events events = {
            .version = PW_VERSION_STREAM_EVENTS,
            .state_changed =
                [](void* data, pw_stream_state, pw_stream_state state, const char*) {
                    auto& self = *static_cast<CastProducer*>(data);
                    self.state_ = state;
                    pw_thread_loop_signal(self.loop_, false);
                },
            .param_changed = [](void* data, std::uint32_t id,
                                const spa_pod* parameter) { static_cast<CastProducer*>(data)->changed(id, parameter); },
        };
        pw_stream_add_listener(stream_, &hook_, &events, this);

        std::array<std::uint8_t, 1024> space{};
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
        const spa_rectangle size{static_cast<std::uint32_t>(options.size.width),
                                 static_cast<std::uint32_t>(options.size.height)};
        const spa_fraction variable{0, 1}, most{60, 1}, least{1, 1};
        const spa_pod* formats[] = {static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType,
            SPA_POD_Id(SPA_MEDIA_TYPE_video), SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw),
            SPA_FORMAT_VIDEO_format, SPA_POD_Id(options.format), SPA_FORMAT_VIDEO_size, SPA_POD_Rectangle(&size),
            SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&variable), SPA_FORMAT_VIDEO_maxFramerate,
            SPA_POD_CHOICE_RANGE_Fraction(&most, &least, &most)))};
        const auto flags = static_cast<pw_stream_flags>(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS);
        if (pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, formats, 1) != 0)
            throw std::runtime_error("PipeWire refused the test cast");
        while (pw_stream_get_node_id(stream_) == SPA_ID_INVALID && state_ != PW_STREAM_STATE_ERROR)
            if (pw_thread_loop_timed_wait(loop_, waitSeconds) != 0) break;
        node_ = pw_stream_get_node_id(stream_);
    }

    ~CastProducer() {
        leave();
        pw_thread_loop_stop(loop_);
        if (core_) pw_core_disconnect(core_);
        pw_context_destroy(context_);
        pw_thread_loop_destroy(loop_);
    }

    CastProducer(const CastProducer&) = delete;
    CastProducer& operator=(const CastProducer&) = delete;

    /// A connection of its own to the daemon, as a compositor opens one for its cast, and our node.
    platform::CastStream cast() const { return {pipeWireSocket(), node_}; }

    /// Waits until a reader takes the pictures.
    bool awaitReader() {
        const Locked locked(loop_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
        while (state_ != PW_STREAM_STATE_STREAMING && std::chrono::steady_clock::now() < deadline)
            pw_thread_loop_timed_wait(loop_, 1);
        return state_ == PW_STREAM_STATE_STREAMING;
    }

    /// Puts the frame into a buffer and sends it; false when no buffer came free.
    bool send(const Frame& frame) {
        const Locked locked(loop_);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
        pw_buffer* buffer = nullptr;
        while (!(buffer = pw_stream_dequeue_buffer(stream_)) && std::chrono::steady_clock::now() < deadline) {
            pw_thread_loop_unlock(loop_);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            pw_thread_loop_lock(loop_);
        }
        if (!buffer) return false;
        fill(*buffer->buffer, frame);
        pw_stream_queue_buffer(stream_, buffer);
        // A driver's cycle takes what was queued before it began.
        pw_stream_trigger_process(stream_);
        return true;
    }

    /// Puts the frame into a buffer and keeps it, as a buffer that a later one took the place of in the link before
    /// the reader came to it: written, and never handed on.
    bool passBy(const Frame& frame) {
        const Locked locked(loop_);
        pw_buffer* buffer = pw_stream_dequeue_buffer(stream_);
        if (!buffer) return false;
        fill(*buffer->buffer, frame);
        return true;
    }

    /// Runs the graph once more. A picture sent while the reader's side was still being set up waits in the link
    /// until then; a cycle with nothing new sends nothing.
    void nudge() {
        const Locked locked(loop_);
        if (stream_) pw_stream_trigger_process(stream_);
    }

    /// The node goes, as a compositor's does when the cast ends.
    void leave() {
        const Locked locked(loop_);
        if (!stream_) return;
        spa_hook_remove(&hook_);
        pw_stream_destroy(stream_);
        stream_ = nullptr;
    }

    /// The whole connection goes, as when the compositor dies.
    void disconnect() {
        leave();
        const Locked locked(loop_);
        pw_core_disconnect(core_);
        core_ = nullptr;
    }

private:
    static constexpr int waitSeconds = 30;

    struct Locked {
        explicit Locked(pw_thread_loop* loop) : loop(loop) { pw_thread_loop_lock(loop); }
        ~Locked() { pw_thread_loop_unlock(loop); }
        pw_thread_loop* loop;
    };

    int stride() const { return options_.size.width * 4; }

    void changed(std::uint32_t id, const spa_pod* parameter) {
        if (id != SPA_PARAM_Format || !parameter) return;
        std::array<std::uint8_t, 1024> space{};
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
        std::vector<const spa_pod*> parameters{static_cast<const spa_pod*>(spa_pod_builder_add_object(
            &builder, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(6, 2, 16), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
            SPA_POD_Int(stride() * options_.size.height), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride()),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemFd)))};
        const auto meta = [&](std::uint32_t type, int size) {
            parameters.push_back(static_cast<const spa_pod*>(
                spa_pod_builder_add_object(&builder, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type,
                                           SPA_POD_Id(type), SPA_PARAM_META_size, SPA_POD_Int(size))));
        };
        meta(SPA_META_Header, sizeof(spa_meta_header));
        if (options_.damage) meta(SPA_META_VideoDamage, sizeof(spa_meta_region) * damageRoom);
        if (options_.cursor)
            meta(SPA_META_Cursor, sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + cursorSide * cursorSide * 4);
        pw_stream_update_params(stream_, parameters.data(), static_cast<std::uint32_t>(parameters.size()));
    }

    static constexpr int damageRoom = 8;
    static constexpr int cursorSide = 64;

    void fill(spa_buffer& contents, const Frame& frame) {
        if (auto* header = static_cast<spa_meta_header*>(
                spa_buffer_find_meta_data(&contents, SPA_META_Header, sizeof(spa_meta_header)))) {
            *header = {};
            if (options_.stamped) header->pts = ++recorded_;
        }
        spa_data& plane = contents.datas[0];
        auto* out = static_cast<std::uint8_t*>(plane.data);
        for (std::size_t index = 0; index < frame.pixels.size(); ++index, out += 4) {
            const std::uint32_t color = frame.pixels[index];
            const std::uint8_t red = color >> 16 & 0xff, green = color >> 8 & 0xff, blue = color & 0xff;
            const bool redFirst = options_.format == SPA_VIDEO_FORMAT_RGBx;
            out[0] = redFirst ? red : blue;
            out[1] = green;
            out[2] = redFirst ? blue : red;
            out[3] = 0xff;
        }
        plane.chunk->offset = 0;
        plane.chunk->stride = stride();
        plane.chunk->size = frame.pixels.empty() ? 0 : stride() * options_.size.height;
        plane.chunk->flags = 0;

        if (auto* damage = static_cast<spa_meta*>(spa_buffer_find_meta(&contents, SPA_META_VideoDamage))) {
            auto* region = static_cast<spa_meta_region*>(damage->data);
            const std::size_t room = damage->size / sizeof *region;
            std::size_t count = 0;
            for (const Rect& part : frame.damage.value_or(std::vector<Rect>{}))
                if (count < room)
                    region[count++].region = {
                        {part.x, part.y},
                        {static_cast<std::uint32_t>(part.width), static_cast<std::uint32_t>(part.height)}};
            if (count < room) region[count] = {};
        }
        if (auto* meta = static_cast<spa_meta*>(spa_buffer_find_meta(&contents, SPA_META_Cursor))) {
            auto& cursor = *static_cast<spa_meta_cursor*>(meta->data);
            cursor = {};
            if (frame.cursor && frame.cursor->position) {
                cursor.id = 1;
                cursor.position = {frame.cursor->position->x, frame.cursor->position->y};
                if (const auto& bitmap = frame.cursor->bitmap) {
                    cursor.hotspot = {bitmap->hotSpot.x, bitmap->hotSpot.y};
                    cursor.bitmap_offset = sizeof cursor;
                    auto& header = *SPA_PTROFF(&cursor, cursor.bitmap_offset, spa_meta_bitmap);
                    header = {.format = SPA_VIDEO_FORMAT_RGBA,
                              .size = {static_cast<std::uint32_t>(bitmap->size.width),
                                       static_cast<std::uint32_t>(bitmap->size.height)},
                              .stride = bitmap->size.width * 4,
                              .offset = sizeof header};
                    std::memcpy(SPA_PTROFF(&header, header.offset, void), bitmap->rgba.data(), bitmap->rgba.size());
                }
            }
        }
    }

    const Options options_;
    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    pw_stream* stream_ = nullptr;
    spa_hook hook_{};
    pw_stream_state state_ = PW_STREAM_STATE_UNCONNECTED;
    std::uint32_t node_ = SPA_ID_INVALID;
    /// The stamp of the last buffer filled.
    std::int64_t recorded_ = 0;
};

} // namespace lumivar::test
