/*
 * Answers questions about the sound server's sinks, sources and recording programs, and sets a
 * sink's volume and mute, by waiting on the asynchronous PulseAudio client. A public call locks
 * the loop, has `ready` connect if need be, starts an operation with a query struct on its stack,
 * and sleeps in `await` until the callback on the loop's thread has filled the struct and
 * signalled. The lock guards the context, the watcher list and the flags. Notices run on the
 * loop's thread with that lock held, so a watcher must not call back into this class but pass the
 * work to another thread.
 */
#include "Platform/audio/PulseSoundOutputs.h"

#include "Base/Log.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <unistd.h>

namespace lumivar::platform {
namespace {

using Output = SoundOutputs::Output;

/// How often the watchers are told to look again while the server is away.
constexpr pa_usec_t reconnectInterval = PA_USEC_PER_SEC;

struct SinkQuery {
    pa_threaded_mainloop* loop = nullptr;
    std::optional<Output> output;
    std::uint8_t channels = 0;
};

bool isHeadphones(const pa_sink_port_info* port) {
    if (!port) return false;
    if (port->type == PA_DEVICE_PORT_TYPE_HEADPHONES || port->type == PA_DEVICE_PORT_TYPE_HEADSET) return true;
    // Servers older than the port types name the port instead.
    return port->name && std::strstr(port->name, "headphone");
}

// Either property is enough, as a server may give only one; a missing one reads as null.
bool isBluetooth(const pa_proplist* properties) {
    const char* api = pa_proplist_gets(properties, "device.api");
    const char* bus = pa_proplist_gets(properties, PA_PROP_DEVICE_BUS);
    return (api && std::strcmp(api, "bluez5") == 0) || (bus && std::strcmp(bus, "bluetooth") == 0);
}

void sinkInfo(pa_context*, const pa_sink_info* info, int last, void* data) {
    auto& query = *static_cast<SinkQuery*>(data);
    // The server calls once for the sink and then once more with `last` set, positive at the end
    // and negative on failure. Only that last call signals, by when the result is complete.
    if (last || !info) return pa_threaded_mainloop_signal(query.loop, 0);
    Output output{.id = info->index, .uid = info->name ? info->name : ""};
    if (info->active_port && info->active_port->name) output.source = info->active_port->name;
    // The loudest channel counts, and amplification is cut off: 32768 of 65536 gives 0.5, and
    // 98304, which is 150 %, gives 1.0.
    output.volume = std::min(1.0, static_cast<double>(pa_cvolume_max(&info->volume)) / PA_VOLUME_NORM);
    output.muted = info->mute != 0;
    output.headphonesPort = isHeadphones(info->active_port);
    output.bluetooth = isBluetooth(info->proplist);
    query.output = std::move(output);
    query.channels = info->volume.channels;
}

struct ServerQuery {
    pa_threaded_mainloop* loop = nullptr;
    std::optional<std::string> defaultSink;
};

// Server information comes in a single call with no end marker, so this one signals at once, also
// when `info` is null after a failure.
void serverInfo(pa_context*, const pa_server_info* info, void* data) {
    auto& query = *static_cast<ServerQuery*>(data);
    if (info && info->default_sink_name) query.defaultSink = info->default_sink_name;
    pa_threaded_mainloop_signal(query.loop, 0);
}

void succeeded(pa_context*, int, void* data) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(data), 0);
}

struct SourceQuery {
    pa_threaded_mainloop* loop = nullptr;
    std::optional<SoundInputs::Input> input;
    std::uint32_t index = PA_INVALID_INDEX;
};

SoundInputs::Input inputOf(const pa_source_info& info) {
    const char* bus = pa_proplist_gets(info.proplist, PA_PROP_DEVICE_BUS);
    const char* api = pa_proplist_gets(info.proplist, "device.api");
    const bool plugged = (bus && (std::strcmp(bus, "usb") == 0 || std::strcmp(bus, "bluetooth") == 0)) ||
                         (api && std::strcmp(api, "bluez5") == 0);
    // A sink's monitor is not built in, as `monitor_of_sink` then names a sink; any other source
    // with neither property, or on the "pci" bus, is.
    return {.uid = info.name ? info.name : "",
            .name = info.description ? info.description : "",
            .builtIn = !plugged && info.monitor_of_sink == PA_INVALID_INDEX};
}

void sourceInfo(pa_context*, const pa_source_info* info, int last, void* data) {
    auto& query = *static_cast<SourceQuery*>(data);
    if (last || !info) return pa_threaded_mainloop_signal(query.loop, 0);
    query.input = inputOf(*info);
    query.index = info->index;
}

struct SourceListQuery {
    pa_threaded_mainloop* loop = nullptr;
    std::vector<SoundInputs::Input> inputs;
};

void sourceListInfo(pa_context*, const pa_source_info* info, int last, void* data) {
    auto& query = *static_cast<SourceListQuery*>(data);
    if (last || !info) return pa_threaded_mainloop_signal(query.loop, 0);
    query.inputs.push_back(inputOf(*info));
}

struct ServerInputQuery {
    pa_threaded_mainloop* loop = nullptr;
    std::optional<std::string> defaultSource;
};

void serverInputInfo(pa_context*, const pa_server_info* info, void* data) {
    auto& query = *static_cast<ServerInputQuery*>(data);
    if (info && info->default_source_name) query.defaultSource = info->default_source_name;
    pa_threaded_mainloop_signal(query.loop, 0);
}

/// One program's stream from a source, with what the stream itself tells of the program.
struct SourceOutput {
    std::uint32_t client = PA_INVALID_INDEX;
    long pid = 0;
    std::string application;
};

struct RecorderQuery {
    pa_threaded_mainloop* loop = nullptr;
    std::uint32_t source = PA_INVALID_INDEX;
    std::vector<SourceOutput> outputs;
};

// The property is text; missing or not a number gives 0, which `recorders` takes as unknown.
long processID(const pa_proplist* properties) {
    const char* pid = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID);
    return pid ? std::strtol(pid, nullptr, 10) : 0;
}

std::string applicationID(const pa_proplist* properties) {
    const char* application = pa_proplist_gets(properties, PA_PROP_APPLICATION_ID);
    return application ? application : "";
}

void sourceOutputInfo(pa_context*, const pa_source_output_info* info, int last, void* data) {
    auto& query = *static_cast<RecorderQuery*>(data);
    if (last || !info) return pa_threaded_mainloop_signal(query.loop, 0);
    // The server lists the streams of all sources, so those of others are dropped here.
    if (info->source != query.source) return;
    query.outputs.push_back({info->client, processID(info->proplist), applicationID(info->proplist)});
}

struct ClientQuery {
    pa_threaded_mainloop* loop = nullptr;
    long pid = 0;
    std::string application;
};

void clientInfo(pa_context*, const pa_client_info* info, int last, void* data) {
    auto& query = *static_cast<ClientQuery*>(data);
    if (last || !info) return pa_threaded_mainloop_signal(query.loop, 0);
    query.pid = processID(info->proplist);
    query.application = applicationID(info->proplist);
}

} // namespace

class PulseSoundOutputs::Locked {
public:
    explicit Locked(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
    ~Locked() { pa_threaded_mainloop_unlock(loop_); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    pa_threaded_mainloop* const loop_;
};

// Takes its watcher off the list when destroyed. The iterator stays valid while other watchers
// come and go, as a list does not move its elements. The outputs must outlive the watch.
class PulseSoundOutputs::PulseWatch final : public Watch {
public:
    PulseWatch(PulseSoundOutputs& outputs, std::list<std::function<void()>>::iterator entry)
        : outputs_(outputs), entry_(entry) {}
    ~PulseWatch() override {
        // With the lock held no notice is running, and none comes to this watcher afterwards.
        // Hence a watch must not be destroyed from within a notice.
        const Locked locked(outputs_.loop_);
        outputs_.watchers_.erase(entry_);
    }

private:
    PulseSoundOutputs& outputs_;
    const std::list<std::function<void()>>::iterator entry_;
};

// Only the loop's thread starts here; the first query connects.
PulseSoundOutputs::PulseSoundOutputs() : loop_(pa_threaded_mainloop_new()) {
    pa_threaded_mainloop_set_name(loop_, "lumivar.pulse");
    pa_threaded_mainloop_start(loop_);
}

PulseSoundOutputs::~PulseSoundOutputs() {
    {
        const Locked locked(loop_);
        if (retry_) pa_threaded_mainloop_get_api(loop_)->time_free(retry_);
        // Cleared before the disconnect, so that `contextChanged` sees a context that is no longer
        // the current one and tells no watcher.
        if (pa_context* context = std::exchange(context_, nullptr)) {
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
    }
    // The lock must be given up first: stopping joins the loop's thread, which needs it to finish.
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
}

void PulseSoundOutputs::contextChanged(pa_context* context, void* data) {
    auto& outputs = *static_cast<PulseSoundOutputs*>(data);
    // Signalled on each change, since `ready` waits for the connection and `await` for operations
    // that a lost context cancels.
    pa_threaded_mainloop_signal(outputs.loop_, 0);
    // Passed over are a context already replaced, a connection still being made, and states that
    // are still good.
    if (context != outputs.context_ || !outputs.subscribed_ || PA_CONTEXT_IS_GOOD(pa_context_get_state(context)))
        return;
    // The server went away, as it does when it restarts. The watchers' owners query again, which connects anew, and
    // are told again each second until the server is back.
    outputs.subscribed_ = false;
    outputs.tellWatchers();
}

// Rearms itself while no context is subscribed and somebody watches. A reconnect does not cancel
// the timer: if the server is back after 0.2 s, the event at 1 s tells the watchers one last time,
// and then the repeats stop.
void PulseSoundOutputs::tellWatchers() {
    for (const auto& watcher : watchers_)
        watcher();
    if (subscribed_ || watchers_.empty()) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval due{};
    pa_timeval_add(pa_gettimeofday(&due), reconnectInterval);
    if (retry_)
        api->time_restart(retry_, &due);
    else
        retry_ = api->time_new(
            api, &due,
            [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
                static_cast<PulseSoundOutputs*>(data)->tellWatchers();
            },
            this);
}

void PulseSoundOutputs::subscribed(pa_context*, unsigned facility, std::uint32_t, void* data) {
    // The low bits name what changed, the others whether it was added, changed or removed. Any
    // sink counts, not only the default, and the watchers are not told which.
    const unsigned kind = facility & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
    if (kind != PA_SUBSCRIPTION_EVENT_SINK && kind != PA_SUBSCRIPTION_EVENT_SERVER) return;
    auto& outputs = *static_cast<PulseSoundOutputs*>(data);
    for (const auto& watcher : outputs.watchers_)
        watcher();
}

// A context that failed cannot connect again, so it is replaced by a new one. After a failure here
// the failed context stays in `context_` until the next call.
bool PulseSoundOutputs::ready() {
    if (context_) {
        if (pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
        subscribed_ = false;
        pa_context* failed = std::exchange(context_, nullptr);
        pa_context_disconnect(failed);
        pa_context_unref(failed);
    }
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Lumivar");
    pa_context_set_state_callback(context_, contextChanged, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context_);
            if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) break;
            pa_threaded_mainloop_wait(loop_);
        }
    }
    if (pa_context_get_state(context_) != PA_CONTEXT_READY) {
        // Told once for each outage, as retries each second would otherwise fill the log.
        if (!std::exchange(toldMissing_, true))
            logLine(std::string("sound: no sound server answers (") + pa_strerror(pa_context_errno(context_)) +
                    "), so the output level is not followed; install pipewire-pulse and run \"systemctl --user "
                    "enable --now pipewire-pulse\"");
        return false;
    }
    if (std::exchange(toldMissing_, false)) logLine("sound: the sound server answers");
    pa_context_set_subscribe_callback(
        context_,
        [](pa_context* context, pa_subscription_event_type_t event, std::uint32_t index, void* data) {
            subscribed(context, event, index, data);
        },
        this);
    await(pa_context_subscribe(
        context_, static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
        succeeded, loop_));
    // From here on `contextChanged` takes a failure as the loss of a server that was there.
    subscribed_ = true;
    return true;
}

// Waiting gives up the lock so that the loop's thread can run the callback, then takes it back.
// Signals are shared by all waiters, so the state is checked again after each. Returning only when
// the operation is done or cancelled keeps the caller's query struct alive for as long as a
// callback may write to it.
void PulseSoundOutputs::await(pa_operation* operation) {
    // No operation means that the request could not be made; the query then keeps its empty
    // result.
    if (!operation) return;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
        pa_threaded_mainloop_wait(loop_);
    pa_operation_unref(operation);
}

std::optional<std::uint32_t> PulseSoundOutputs::defaultOutput() {
    std::optional<std::string> name;
    {
        const Locked locked(loop_);
        if (!ready()) return std::nullopt;
        ServerQuery query{loop_};
        await(pa_context_get_server_info(context_, serverInfo, &query));
        name = query.defaultSink;
    }
    // The block above ends first, since `output` locks for itself. If the sink vanishes between
    // the two queries, the result is none.
    return name ? output(*name) : std::nullopt;
}

std::optional<Output> PulseSoundOutputs::output(std::uint32_t id) {
    const Locked locked(loop_);
    if (!ready()) return std::nullopt;
    SinkQuery query{loop_};
    await(pa_context_get_sink_info_by_index(context_, id, sinkInfo, &query));
    return query.output;
}

std::optional<std::uint32_t> PulseSoundOutputs::output(std::string_view uid) {
    const Locked locked(loop_);
    if (!ready()) return std::nullopt;
    SinkQuery query{loop_};
    await(pa_context_get_sink_info_by_name(context_, std::string(uid).c_str(), sinkInfo, &query));
    if (!query.output) return std::nullopt;
    return query.output->id;
}

void PulseSoundOutputs::setVolume(std::uint32_t id, double volume) {
    const Locked locked(loop_);
    if (!ready()) return;
    SinkQuery query{loop_};
    await(pa_context_get_sink_info_by_index(context_, id, sinkInfo, &query));
    // The channel count had to be asked for first, since a volume holds a level for each channel
    // and `pa_cvolume_set` does not accept zero channels.
    if (!query.output || query.channels == 0) return;
    pa_cvolume levels;
    // The inverse of the reading above, so that what is set reads back the same.
    const auto level = static_cast<pa_volume_t>(std::lround(std::clamp(volume, 0.0, 1.0) * PA_VOLUME_NORM));
    // All channels get the same level, so a difference between left and right is evened out: with
    // 0.5, each gets 32768.
    pa_cvolume_set(&levels, query.channels, level);
    await(pa_context_set_sink_volume_by_index(context_, id, &levels, succeeded, loop_));
}

void PulseSoundOutputs::setMuted(std::uint32_t id, bool muted) {
    const Locked locked(loop_);
    if (!ready()) return;
    await(pa_context_set_sink_mute_by_index(context_, id, muted ? 1 : 0, succeeded, loop_));
}

std::unique_ptr<SoundOutputs::Watch> PulseSoundOutputs::watch(std::function<void()> onChange) {
    const Locked locked(loop_);
    // Without a server nothing is registered, and the caller has to ask again later.
    if (!ready()) return nullptr;
    watchers_.push_front(std::move(onChange));
    return std::make_unique<PulseWatch>(*this, watchers_.begin());
}

std::optional<SoundInputs::Input> PulseSoundOutputs::defaultInput() {
    std::optional<std::string> name;
    {
        const Locked locked(loop_);
        if (!ready()) return std::nullopt;
        ServerInputQuery query{loop_};
        await(pa_context_get_server_info(context_, serverInputInfo, &query));
        name = query.defaultSource;
    }
    return name ? input(*name) : std::nullopt;
}

std::optional<SoundInputs::Input> PulseSoundOutputs::input(const std::string& uid) {
    const Locked locked(loop_);
    if (!ready()) return std::nullopt;
    SourceQuery query{loop_};
    await(pa_context_get_source_info_by_name(context_, uid.c_str(), sourceInfo, &query));
    return query.input;
}

std::vector<SoundInputs::Input> PulseSoundOutputs::inputs() {
    const Locked locked(loop_);
    if (!ready()) return {};
    SourceListQuery query{loop_};
    await(pa_context_get_source_info_list(context_, sourceListInfo, &query));
    return query.inputs;
}

std::vector<SoundInputs::Recorder> PulseSoundOutputs::recorders(const std::string& uid) {
    const Locked locked(loop_);
    if (!ready()) return {};
    // Streams name their source by index, so `uid` is resolved first; an unknown one has no
    // recorders.
    SourceQuery source{loop_};
    await(pa_context_get_source_info_by_name(context_, uid.c_str(), sourceInfo, &source));
    if (!source.input) return {};
    RecorderQuery query{loop_, source.index};
    await(pa_context_get_source_output_info_list(context_, sourceOutputInfo, &query));
    std::vector<Recorder> recorders;
    for (auto& output : query.outputs) {
        // Programs that speak PipeWire's own protocol, such as pw-record or GStreamer, put their process on the
        // client and not on the stream.
        if (output.pid <= 0 && output.client != PA_INVALID_INDEX) {
            ClientQuery client{loop_};
            await(pa_context_get_client_info(context_, output.client, clientInfo, &client));
            output.pid = client.pid;
            // The stream's own identifier goes before the client's.
            if (output.application.empty()) output.application = std::move(client.application);
        }
        // A recorder whose process cannot be told is not counted, nor this process itself.
        if (output.pid <= 0 || output.pid == static_cast<long>(getpid())) continue;
        // One entry for each stream: a program that records twice is listed twice.
        recorders.push_back({static_cast<std::uint32_t>(output.pid), std::move(output.application)});
    }
    return recorders;
}

} // namespace lumivar::platform
