/*
 * Asks for one size on a PipeWire node by connecting a reader that accepts no other, and keeps
 * that reader until the object goes. The constructor connects and waits, for as long as `patience`
 * allows, until callbacks on PipeWire's own thread report an agreed format or a failure. An answer
 * may also come after the wait, through `settled` and `agreed`. Both threads share `State` under
 * the loop's lock, which the callbacks already hold when they run.
 */
#include "Platform/gnome/MonitorSizeOffer.h"

#include "Platform/gnome/CastBuffers.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>

#include <array>
#include <mutex>
#include <utility>

namespace lumivar::platform {

// The initialisers build on one another in this order: without a loop there is no context, and
// without a context `running` is false.
struct MonitorSizeOffer::State {
    pw_thread_loop* loop = pw_thread_loop_new("lumivar-monitor-size", nullptr);
    pw_context* context = loop ? pw_context_new(pw_thread_loop_get_loop(loop), nullptr, 0) : nullptr;
    bool running = context && pw_thread_loop_start(loop) == 0;
    pw_core* core = nullptr;
    pw_stream* stream = nullptr;
    spa_hook hook{};
    bool agreed = false;
    bool failed = false;
    std::function<void()> settled;

    /// Under the loop's lock.
    void settle() {
        pw_thread_loop_signal(loop, false);
        // Emptied before the call, so a stream that agrees and later fails notifies once. The
        // callback runs with the lock held, on PipeWire's thread or inside the constructor.
        if (const auto notify = std::exchange(settled, {})) notify();
    }

    static void formatChanged(void* data, std::uint32_t id, const spa_pod* format) {
        auto& state = *static_cast<State*>(data);
        // A null format clears the old one and agrees to nothing.
        if (id != SPA_PARAM_Format || !format) return;
        // This reader links first, so the buffers are made as it asks, and the capture that follows shares them: its
        // count, and the cursor and damage that the capture reads, are asked here as the capture asks them.
        std::array<std::uint8_t, 1024> space{};
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
        auto parameters = castBufferParameters(builder, false);
        pw_stream_update_params(state.stream, parameters.data(), parameters.size());
        state.agreed = true;
        state.settle();
    }

    static void stateChanged(void* data, pw_stream_state, pw_stream_state now, const char*) {
        auto& state = *static_cast<State*>(data);
        // Other states, such as paused, are steps of a working stream, so `setActive(false)` does
        // not count as a failure.
        if (now != PW_STREAM_STATE_ERROR && now != PW_STREAM_STATE_UNCONNECTED) return;
        state.failed = true;
        state.settle();
    }

    /// A buffer held here is one that Mutter cannot draw into.
    static void process(void* data) {
        auto* stream = static_cast<State*>(data)->stream;
        while (pw_buffer* buffer = pw_stream_dequeue_buffer(stream))
            pw_stream_queue_buffer(stream, buffer);
    }
};

MonitorSizeOffer::MonitorSizeOffer(Descriptor remote, std::uint32_t node, Size size, Duration patience,
                                   std::function<void()> settled) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });
    state_ = std::make_unique<State>();
    State& state = *state_;
    // With no thread to answer, the caller hears at once, before the constructor returns, and
    // `agreed` stays false.
    if (!state.running) {
        if (settled) settled();
        return;
    }

    pw_thread_loop_lock(state.loop);
    state.settled = std::move(settled);
    // PipeWire owns the descriptor from here and closes it, even when connecting fails.
    state.core = pw_context_connect_fd(state.context, remote.release(), nullptr, 0);
    if (state.core)
        state.stream = pw_stream_new(state.core, "lumivar monitor size",
                                     pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                       PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (state.stream) {
        static constexpr pw_stream_events events = {.version = PW_VERSION_STREAM_EVENTS,
                                                    .state_changed = State::stateChanged,
                                                    .param_changed = State::formatChanged,
                                                    .process = State::process};
        pw_stream_add_listener(state.stream, &state.hook, &events, &state);
        std::array<std::uint8_t, 1024> space{};
        spa_pod_builder builder = SPA_POD_BUILDER_INIT(space.data(), space.size());
        spa_video_info_raw info{};
        info.format = SPA_VIDEO_FORMAT_BGRx;
        info.size = {static_cast<std::uint32_t>(size.width), static_cast<std::uint32_t>(size.height)};
        // Any rate: Mutter sends what it draws.
        info.framerate = {0, 1};
        // A single size rather than a range: with 2560 by 1440 given, the stream agrees on exactly
        // that or not at all.
        const spa_pod* parameters[] = {spa_format_video_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
        state.failed =
            pw_stream_connect(state.stream, PW_DIRECTION_INPUT, node, PW_STREAM_FLAG_AUTOCONNECT, parameters, 1) != 0;
        // The deadline is set once, so a wake-up that decides nothing does not lengthen the wait.
        // Waiting gives up the lock, which lets the callbacks in. After a timeout neither flag is
        // set, and `settled` stays for a late answer.
        timespec until{};
        pw_thread_loop_get_time(state.loop, &until,
                                std::chrono::duration_cast<std::chrono::nanoseconds>(patience).count());
        while (!state.agreed && !state.failed)
            if (pw_thread_loop_timed_wait_full(state.loop, &until) != 0) break;
    }
    if (!state.stream) state.failed = true;
    // Covers failures that no callback reported, such as a missing core or stream.
    if (state.failed) state.settle();
    pw_thread_loop_unlock(state.loop);
}

MonitorSizeOffer::~MonitorSizeOffer() {
    State& state = *state_;
    if (state.loop) pw_thread_loop_lock(state.loop);
    if (state.stream) {
        // The hook goes first, so that destroying the stream cannot report a last change of state
        // and call `settled`.
        spa_hook_remove(&state.hook);
        pw_stream_destroy(state.stream);
    }
    if (state.core) pw_core_disconnect(state.core);
    if (state.loop) pw_thread_loop_unlock(state.loop);
    // Stopping joins the thread, which may need the lock to finish, so the lock is given up
    // before.
    if (state.running) pw_thread_loop_stop(state.loop);
    if (state.context) pw_context_destroy(state.context);
    if (state.loop) pw_thread_loop_destroy(state.loop);
}

void MonitorSizeOffer::setActive(bool active) {
    if (!state_->loop) return;
    pw_thread_loop_lock(state_->loop);
    if (state_->stream) pw_stream_set_active(state_->stream, active);
    pw_thread_loop_unlock(state_->loop);
}

bool MonitorSizeOffer::agreed() const {
    if (!state_->loop) return false;
    pw_thread_loop_lock(state_->loop);
    // `agreed` stays set when the stream breaks later, so both flags count.
    const bool agreed = state_->agreed && !state_->failed;
    pw_thread_loop_unlock(state_->loop);
    return agreed;
}

} // namespace lumivar::platform
