#include "Platform/audio/PipeWireSoundTaps.h"

#include "Platform/pipewire/PipeWireLoop.h"
#include "Platform/pipewire/PipeWireStream.h"

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>

#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace lumivar::platform {
namespace {

constexpr std::uint32_t tapRate = 48'000;
constexpr std::uint32_t tapChannels = 2;
/// About 10.7 ms a cycle.
constexpr int tapFrames = 512;
constexpr const char* targetKey = "target.object";
constexpr const char* defaultSinkKey = "default.audio.sink";

bool equals(const char* text, const char* other) {
    return text && other && std::strcmp(text, other) == 0;
}

/// Everything with the loop locked, or on the loop's thread, which holds the lock; but `process`, which runs on
/// PipeWire's data thread.
class PipeWireSoundTap final : public SoundTap {
public:
    PipeWireSoundTap(std::shared_ptr<PipeWireLoop> loop, const std::string& name, SoundTaps::OnSound onSound,
                     std::function<void()> onChange)
        : loop_(std::move(loop)), description_(name), onSound_(std::move(onSound)), onChange_(std::move(onChange)) {}

    ~PipeWireSoundTap() override {
        const PipeWireLoop::Locked locked(*loop_);
        ready_ = false;
        if (listening_) spa_hook_remove(&coreHook_);
        // The session manager keeps what it was told for a stream, so each is told its earlier target again.
        if (metadata_)
            for (const auto& [stream, earlier] : moved_)
                pw_metadata_set_property(metadata_, stream, targetKey, earlier ? "Spa:String" : nullptr,
                                         earlier ? earlier->c_str() : nullptr);
        if (capture_) pw_stream_destroy(capture_);
        releaseProxy(metadata_, metadataHook_);
        releaseProxy(registry_, registryHook_);
        if (sink_) pw_proxy_destroy(sink_);
        // A daemon that has gone answers nothing, and took the sink with it.
        if (!loop_->broken()) loop_->roundTrip();
    }

    /// Locked.
    bool start() {
        if (!makeSink() || !makeCapture()) return false;
        registry_ = pw_core_get_registry(loop_->core(), PW_VERSION_REGISTRY, 0);
        if (!registry_) return false;
        static constexpr pw_registry_events registryEvents = {
            .version = PW_VERSION_REGISTRY_EVENTS, .global = global, .global_remove = globalRemoved};
        pw_registry_add_listener(registry_, &registryHook_, &registryEvents, this);
        // The first trip brings every object, the second the metadata's present properties.
        loop_->roundTrip();
        loop_->roundTrip();
        if (!metadata_) return false;
        static constexpr pw_core_events coreEvents = {.version = PW_VERSION_CORE_EVENTS, .error = coreError};
        pw_core_add_listener(loop_->core(), &coreHook_, &coreEvents, this);
        listening_ = true;
        ready_ = true;
        for (const std::uint32_t stream : std::set(waiting_))
            move(stream);
        waiting_.clear();
        return true;
    }

private:
    bool makeSink() {
        // The session manager keeps settings for each sink name it meets, so the name stays the same from run to
        // run; only a second tap at the same time needs one of its own.
        sinkName_ = "lumivar-tap";
        if (loop_->node(sinkName_)) sinkName_ += "-" + std::to_string(getpid()) + "-" + std::to_string(++taps);
        pw_properties* properties =
            pw_properties_new(PW_KEY_FACTORY_NAME, "support.null-audio-sink", PW_KEY_NODE_NAME, sinkName_.c_str(),
                              PW_KEY_NODE_DESCRIPTION, description_.c_str(), PW_KEY_MEDIA_CLASS, "Audio/Sink",
                              "audio.position", "FL,FR", PW_KEY_OBJECT_LINGER, "false", PW_KEY_PRIORITY_SESSION, "0",
                              PW_KEY_PRIORITY_DRIVER, "0", "monitor.channel-volumes", "true", nullptr);
        sink_ = static_cast<pw_proxy*>(pw_core_create_object(loop_->core(), "adapter", PW_TYPE_INTERFACE_Node,
                                                             PW_VERSION_NODE, &properties->dict, 0));
        pw_properties_free(properties);
        if (!sink_) return false;
        loop_->roundTrip();
        return loop_->node(sinkName_).has_value();
    }

    bool makeCapture() {
        pw_properties* properties =
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Capture", PW_KEY_TARGET_OBJECT,
                              sinkName_.c_str(), PW_KEY_STREAM_CAPTURE_SINK, "true", PW_KEY_NODE_DONT_RECONNECT, "true",
                              PW_KEY_APP_NAME, "Lumivar", nullptr);
        pw_properties_setf(properties, PW_KEY_NODE_LATENCY, "%d/%u", tapFrames, tapRate);
        capture_ = pw_stream_new(loop_->core(), "Lumivar sound tap", properties);
        if (!capture_) return false;
        static constexpr pw_stream_events events = {
            .version = PW_VERSION_STREAM_EVENTS, .param_changed = formatChanged, .process = process};
        pw_stream_add_listener(capture_, &captureHook_, &events, this);
        return connectSamples(capture_, true, SampleType::f32,
                              {static_cast<int>(tapRate), static_cast<int>(tapChannels)},
                              // Each cycle's sound is handed out on the data thread that brought it: waking the loop's
                              // thread as well, a hundred times a second, was most of what a silent stream cost.
                              PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    }

    /// Sends the stream to the tap, minding what it was sent to before.
    void move(std::uint32_t stream) {
        if (moved_.contains(stream)) return;
        const auto earlier = targets_.find(stream);
        moved_[stream] = earlier == targets_.end() ? std::nullopt : std::optional(earlier->second);
        pw_metadata_set_property(metadata_, stream, targetKey, "Spa:String", sinkName_.c_str());
    }

    static void global(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                       const spa_dict* properties) {
        auto& tap = *static_cast<PipeWireSoundTap*>(data);
        if (!properties) return;
        if (std::strcmp(type, PW_TYPE_INTERFACE_Client) == 0) {
            // Our own process's sound stays here: the sender plays the receiver's microphone into a device.
            const char* pid = spa_dict_lookup(properties, PW_KEY_SEC_PID);
            if (pid && std::to_string(getpid()) == pid) tap.ownClients_.insert(std::to_string(id));
        } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0) {
            if (tap.metadata_ || !equals(spa_dict_lookup(properties, PW_KEY_METADATA_NAME), "default")) return;
            tap.metadata_ = static_cast<pw_metadata*>(
                pw_registry_bind(tap.registry_, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
            if (!tap.metadata_) return;
            static constexpr pw_metadata_events events = {.version = PW_VERSION_METADATA_EVENTS,
                                                          .property = metadataChanged};
            pw_metadata_add_listener(tap.metadata_, &tap.metadataHook_, &events, &tap);
        } else if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
            if (!equals(spa_dict_lookup(properties, PW_KEY_MEDIA_CLASS), "Stream/Output/Audio")) return;
            const char* client = spa_dict_lookup(properties, PW_KEY_CLIENT_ID);
            if (client && tap.ownClients_.contains(client)) return;
            if (tap.ready_)
                tap.move(id);
            else
                tap.waiting_.insert(id);
        }
    }

    /// A daemon that restarts has forgotten the tap, and the streams play at home again: the owner makes a new one.
    static void coreError(void* data, std::uint32_t id, int, int, const char*) {
        auto& tap = *static_cast<PipeWireSoundTap*>(data);
        if (id == PW_ID_CORE && std::exchange(tap.ready_, false)) tap.onChange_();
    }

    static void globalRemoved(void* data, std::uint32_t id) {
        auto& tap = *static_cast<PipeWireSoundTap*>(data);
        tap.moved_.erase(id);
        tap.waiting_.erase(id);
        tap.targets_.erase(id);
    }

    static int metadataChanged(void* data, std::uint32_t subject, const char* key, const char*, const char* value) {
        auto& tap = *static_cast<PipeWireSoundTap*>(data);
        if (!key) {
            tap.targets_.erase(subject);
        } else if (std::strcmp(key, targetKey) == 0) {
            if (value)
                tap.targets_[subject] = value;
            else
                tap.targets_.erase(subject);
        } else if (subject == PW_ID_CORE && std::strcmp(key, defaultSinkKey) == 0) {
            const std::optional<std::string> now = value ? std::optional<std::string>(value) : std::nullopt;
            if (tap.ready_ && now != tap.defaultSink_) tap.onChange_();
            tap.defaultSink_ = now;
        }
        return 0;
    }

    static void formatChanged(void* data, std::uint32_t id, const spa_pod* parameter) {
        auto& tap = *static_cast<PipeWireSoundTap*>(data);
        if (id != SPA_PARAM_Format || !parameter) return;
        spa_audio_info_raw info{};
        if (spa_format_audio_raw_parse(parameter, &info) < 0) return;
        const std::uint64_t format = packed(info.rate, info.channels);
        const std::uint64_t earlier = tap.format_.exchange(format);
        if (earlier != noFormat && earlier != format) tap.onChange_();
    }

    /// On PipeWire's data thread, without the loop's lock; destroying the stream waits for it.
    static void process(void* data) {
        auto& tap = *static_cast<PipeWireSoundTap*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(tap.capture_);
        if (!buffer) return;
        const spa_data& plane = buffer->buffer->datas[0];
        const std::uint64_t format = tap.format_.load();
        if (plane.data && plane.chunk && format != noFormat && plane.chunk->size > 0) {
            const std::uint32_t offset = std::min(plane.chunk->offset, plane.maxsize);
            const std::uint32_t size = std::min(plane.chunk->size, plane.maxsize - offset);
            const auto* first = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(plane.data) + offset);
            tap.onSound_(static_cast<int>(format >> 32), static_cast<int>(format & 0xffff'ffff),
                         {first, size / sizeof(float)});
        }
        pw_stream_queue_buffer(tap.capture_, buffer);
    }

    /// Rate and channels in one word, so that the data thread reads both at once.
    static constexpr std::uint64_t noFormat = 0;
    static std::uint64_t packed(std::uint32_t rate, std::uint32_t channels) {
        return std::uint64_t{rate} << 32 | channels;
    }

    const std::shared_ptr<PipeWireLoop> loop_;
    const std::string description_;
    /// Unique, since the session manager finds the sink by it.
    std::string sinkName_;
    static inline std::atomic<int> taps = 0;
    const SoundTaps::OnSound onSound_;
    const std::function<void()> onChange_;

    pw_proxy* sink_ = nullptr;
    pw_stream* capture_ = nullptr;
    spa_hook captureHook_{};
    pw_registry* registry_ = nullptr;
    spa_hook registryHook_{};
    pw_metadata* metadata_ = nullptr;
    spa_hook metadataHook_{};
    spa_hook coreHook_{};
    bool listening_ = false;

    bool ready_ = false;
    /// Set on the loop's thread, read on the data thread.
    std::atomic<std::uint64_t> format_ = noFormat;
    std::optional<std::string> defaultSink_;
    std::set<std::string> ownClients_;
    /// Streams seen before the metadata was at hand.
    std::set<std::uint32_t> waiting_;
    /// Each stream sent to the tap, with the target that it had before.
    std::map<std::uint32_t, std::optional<std::string>> moved_;
    /// What the metadata says of each stream now.
    std::map<std::uint32_t, std::string> targets_;
};

} // namespace

PipeWireSoundTaps::PipeWireSoundTaps() = default;
PipeWireSoundTaps::~PipeWireSoundTaps() = default;

std::unique_ptr<SoundTap> PipeWireSoundTaps::start(const std::string& name, OnSound onSound,
                                                   std::function<void()> onChange) {
    const std::shared_ptr<PipeWireLoop> connection = connection_.get();
    if (!connection) return nullptr;
    auto tap = std::make_unique<PipeWireSoundTap>(connection, name, std::move(onSound), std::move(onChange));
    bool started = false;
    {
        const PipeWireLoop::Locked locked(*connection);
        started = tap->start();
    }
    return started ? std::move(tap) : nullptr;
}

} // namespace lumivar::platform
