#include "Platform/audio/PipeWireDeviceNodes.h"

#include "Platform/pipewire/PipeWireLoop.h"
#include "Platform/pipewire/PipeWireStream.h"

#include <pipewire/pipewire.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <optional>

namespace lumivar::platform {
namespace {

constexpr std::uint32_t deviceChannels = 2;
constexpr std::uint32_t frameBytes = deviceChannels * sizeof(float);
/// How far a cycle may lie from the clock and still follow on from the one before. Beyond it the cycle is placed by the
/// clock: a stream whose cycles do not add up to the clock's time would otherwise drift away from the other.
constexpr std::chrono::milliseconds resync{10};
/// How far the source reads behind the clock besides its own cycle: the sink's cycle may come that late, and may lie
/// `resync` off.
constexpr std::chrono::milliseconds readMargin{20};

/// One of the two nodes. Made and dropped with the loop locked; `process` runs on the data thread.
class DeviceStream {
public:
    DeviceStream(const DeviceNodeHost::Device& device, bool sink, const DeviceNodeHost::Callbacks& callbacks)
        : sink_(sink), rate_(device.rate), callbacks_(callbacks) {}

    ~DeviceStream() {
        if (stream_) pw_stream_destroy(stream_);
    }

    bool connect(pw_core* core, const DeviceNodeHost::Device& device) {
        const std::string name = device.uid + (sink_ ? ".sink" : ".source");
        pw_properties* properties =
            pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_NODE_NAME, name.c_str(), PW_KEY_NODE_DESCRIPTION,
                              device.name.c_str(), PW_KEY_NODE_GROUP, device.uid.c_str(), PW_KEY_DEVICE_NAME,
                              device.uid.c_str(), PW_KEY_APP_NAME, device.name.c_str(),
                              // An ordinary sink would become the default output.
                              PW_KEY_MEDIA_CLASS, sink_ ? "Audio/Sink/Internal" : "Audio/Source", nullptr);
        stream_ = pw_stream_new(core, name.c_str(), properties);
        if (!stream_) return false;
        static constexpr pw_stream_events events = {
            .version = PW_VERSION_STREAM_EVENTS, .state_changed = stateChanged, .process = process};
        pw_stream_add_listener(stream_, &hook_, &events, this);
        return connectSamples(stream_, sink_, SampleType::f32, {rate_, static_cast<int>(deviceChannels)},
                              PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
    }

    /// Any thread: the next cycle is placed by the clock alone.
    void restart() { restart_ = true; }

private:
    static void stateChanged(void* data, pw_stream_state, pw_stream_state state, const char*) {
        auto& self = *static_cast<DeviceStream*>(data);
        const bool running = state == PW_STREAM_STATE_STREAMING;
        if (running == self.running_) return;
        self.running_ = running;
        if (self.callbacks_.running) self.callbacks_.running(running);
    }

    /// Where a cycle of `frames` lies on the device's time line, which is the monotonic clock counted in frames, so
    /// that the two nodes agree whichever driver runs each and at whatever quantum. A cycle follows on from the one
    /// before unless that puts it more than `resync` off the clock.
    std::int64_t cycleTime(std::int64_t frames) {
        if (restart_.exchange(false)) next_.reset();
        pw_time time{};
        if (pw_stream_get_time_n(stream_, &time, sizeof time) != 0) return next_.value_or(0);
        auto clock = static_cast<std::int64_t>(static_cast<double>(time.now) * rate_ / 1e9);
        // What the sink took in its last cycle is all there is: the source reads one of its own cycles and a margin
        // behind the clock.
        if (!sink_) clock -= frames + rate_ * readMargin.count() / 1000;
        if (!next_ || std::abs(*next_ - clock) > rate_ * resync.count() / 1000) next_ = clock;
        const std::int64_t at = *next_;
        *next_ += frames;
        return at;
    }

    static void process(void* data) {
        auto& self = *static_cast<DeviceStream*>(data);
        pw_buffer* buffer = pw_stream_dequeue_buffer(self.stream_);
        if (!buffer) return;
        spa_data& plane = buffer->buffer->datas[0];
        if (!plane.data) return (void)pw_stream_queue_buffer(self.stream_, buffer);
        if (self.sink_) {
            // The chunk is the player's word: only what lies within the buffer is read.
            const std::uint32_t offset = std::min(plane.chunk->offset, plane.maxsize);
            const std::uint32_t frames = std::min(plane.chunk->size, plane.maxsize - offset) / frameBytes;
            const auto* samples = static_cast<const float*>(SPA_PTROFF(plane.data, offset, void));
            const std::int64_t time = self.cycleTime(frames);
            if (self.callbacks_.played) self.callbacks_.played({samples, frames * deviceChannels}, time);
        } else {
            std::uint64_t frames = plane.maxsize / frameBytes;
            if (buffer->requested) frames = std::min(frames, buffer->requested);
            auto* samples = static_cast<float*>(plane.data);
            const std::span<float> out{samples, static_cast<std::size_t>(frames) * deviceChannels};
            const std::int64_t time = self.cycleTime(static_cast<std::int64_t>(frames));
            if (self.callbacks_.recorded)
                self.callbacks_.recorded(out, time);
            else
                std::ranges::fill(out, 0.0F);
            plane.chunk->offset = 0;
            plane.chunk->stride = static_cast<std::int32_t>(frameBytes);
            plane.chunk->size = static_cast<std::uint32_t>(frames) * frameBytes;
        }
        pw_stream_queue_buffer(self.stream_, buffer);
    }

    const bool sink_;
    const int rate_;
    /// Set on the host's queue, taken on the data thread.
    std::atomic<bool> restart_ = false;
    const DeviceNodeHost::Callbacks callbacks_;
    pw_stream* stream_ = nullptr;
    spa_hook hook_{};
    bool running_ = false;
    /// Where the next cycle begins on the device's time line.
    std::optional<std::int64_t> next_;
};

class PipeWireDevice final : public DeviceNodes {
public:
    PipeWireDevice(std::shared_ptr<PipeWireLoop> loop, const DeviceNodeHost::Device& device,
                   const DeviceNodeHost::Callbacks& callbacks)
        : loop_(std::move(loop)), sink_(std::in_place, device, true, callbacks),
          source_(std::in_place, device, false, callbacks) {}

    ~PipeWireDevice() override {
        const PipeWireLoop::Locked locked(*loop_);
        sink_.reset();
        source_.reset();
        if (clock_) pw_proxy_destroy(clock_);
    }

    /// Locked.
    bool connect(const DeviceNodeHost::Device& device) {
        return makeClock(device) && sink_->connect(loop_->core(), device) && source_->connect(loop_->core(), device);
    }

    void restart() override {
        sink_->restart();
        source_->restart();
    }

private:
    /// The device keeps time by a clock of its own, a driver in its node group, as a sound card does. Without one its
    /// nodes follow whichever driver PipeWire picks for nodes that none runs, and a compositor's screen cast is one
    /// that cycles only when the screen changes. A sound card linked to the device's nodes outranks this clock.
    bool makeClock(const DeviceNodeHost::Device& device) {
        const std::string name = device.uid + ".clock";
        pw_properties* properties = pw_properties_new(
            PW_KEY_FACTORY_NAME, "support.node.driver", PW_KEY_NODE_NAME, name.c_str(), PW_KEY_NODE_GROUP,
            device.uid.c_str(), PW_KEY_PRIORITY_DRIVER, "1", PW_KEY_OBJECT_LINGER, "false", nullptr);
        clock_ = static_cast<pw_proxy*>(pw_core_create_object(loop_->core(), "spa-node-factory", PW_TYPE_INTERFACE_Node,
                                                              PW_VERSION_NODE, &properties->dict, 0));
        pw_properties_free(properties);
        return clock_ != nullptr;
    }

    const std::shared_ptr<PipeWireLoop> loop_;
    pw_proxy* clock_ = nullptr;
    std::optional<DeviceStream> sink_;
    std::optional<DeviceStream> source_;
};

} // namespace

PipeWireDeviceNodes::PipeWireDeviceNodes() = default;
PipeWireDeviceNodes::~PipeWireDeviceNodes() = default;

std::unique_ptr<DeviceNodes> PipeWireDeviceNodes::publish(const Device& device, Callbacks callbacks) {
    const std::shared_ptr<PipeWireLoop> loop = connection_.get();
    if (!loop) return nullptr;
    auto nodes = std::make_unique<PipeWireDevice>(loop, device, callbacks);
    bool connected = false;
    {
        const PipeWireLoop::Locked locked(*loop);
        connected = nodes->connect(device);
    }
    return connected ? std::move(nodes) : nullptr;
}

bool PipeWireDeviceNodes::lost() const {
    return connection_.lost();
}

} // namespace lumivar::platform
