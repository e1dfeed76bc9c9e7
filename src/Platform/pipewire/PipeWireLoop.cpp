/*
 * Runs a PipeWire connection on a thread loop and answers questions about the daemon's nodes. A
 * connection is built in steps: start makes the thread and context, connect adds the core under
 * the lock, and listen watches for the error that marks it broken. A node search binds a fresh
 * registry, whose announcements arrive on the loop's thread while the caller waits in a round
 * trip. The loop's lock guards the state that callbacks and callers share, and the broken flag is
 * atomic so that it can be read without it.
 */
#include "Platform/pipewire/PipeWireLoop.h"

#include "Base/Log.h"

#include <fmt/format.h>
#include <pipewire/pipewire.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace lumivar::platform {

// Carries the question into the registry callback and the answer back out; `id` stays empty until
// a node matches.
struct NodeSearch {
    /// The property that is compared, and whether its value need only begin with `value`.
    const char* key;
    // Only borrowed, which suffices because the search ends before the caller's call returns.
    std::string_view value;
    bool prefix = false;
    std::optional<std::uint32_t> id;
};

namespace {

std::atomic<bool> daemonMissingTold = false;

/// The daemon answers a round trip at once; this only bounds a daemon that hangs.
constexpr int roundTripSeconds = 5;

// Lives on the waiting caller's stack, so its listener must be gone before the wait returns.
struct RoundTrip {
    pw_thread_loop* loop = nullptr;
    int sequence = 0;
    bool done = false;
};

void coreDone(void* data, std::uint32_t id, int sequence) {
    auto& trip = *static_cast<RoundTrip*>(data);
    // Other syncs on the same core are answered here too; only the sequence number tells ours
    // apart.
    if (id != PW_ID_CORE || sequence != trip.sequence) return;
    trip.done = true;
    pw_thread_loop_signal(trip.loop, false);
}

/// Waits for the answer to the sync with the loop locked; the thread loop releases the lock while it waits.
void awaitRoundTrip(pw_thread_loop* loop, pw_core* core, RoundTrip& trip) {
    spa_hook hook{};
    static constexpr pw_core_events events = {.version = PW_VERSION_CORE_EVENTS, .done = coreDone};
    pw_core_add_listener(core, &hook, &events, &trip);
    trip.loop = loop;
    // The held lock keeps the answer from being handled before the sequence is stored.
    trip.sequence = pw_core_sync(core, PW_ID_CORE, 0);
    // A wake-up may be meant for another waiter, so `done` decides. Each wait has the full limit
    // anew, and when one runs out the trip ends without an answer.
    while (!trip.done)
        if (pw_thread_loop_timed_wait(loop, roundTripSeconds) != 0) break;
    spa_hook_remove(&hook);
}

void registryGlobal(void* data, std::uint32_t id, std::uint32_t, const char* type, std::uint32_t,
                    const spa_dict* properties) {
    auto& search = *static_cast<NodeSearch*>(data);
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || !properties) return;
    const char* found = spa_dict_lookup(properties, search.key);
    // The first match wins; later nodes leave it as it is.
    if (!found || search.id) return;
    const std::string_view text = found;
    // With `prefix`, "Video/Source" also finds "Video/Source/Virtual"; without it the two differ.
    if (search.prefix ? text.starts_with(search.value) : text == search.value) search.id = id;
}

} // namespace

void PipeWireLoop::coreError(void* data, std::uint32_t id, int, int, const char*) {
    // An error on another id concerns a single object, and the connection lives on.
    if (id == PW_ID_CORE) static_cast<PipeWireLoop*>(data)->broken_ = true;
}

std::shared_ptr<PipeWireLoop> PipeWireLoop::start(std::string_view name) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { pw_init(nullptr, nullptr); });

    // Owned from the start, so an early return runs the destructor, which copes with members that
    // are still null.
    std::shared_ptr<PipeWireLoop> connection(new PipeWireLoop);
    connection->loop_ = pw_thread_loop_new(std::string(name).c_str(), nullptr);
    if (!connection->loop_) return nullptr;
    connection->context_ = pw_context_new(pw_thread_loop_get_loop(connection->loop_), nullptr, 0);
    if (!connection->context_ || pw_thread_loop_start(connection->loop_) != 0) return nullptr;
    return connection;
}

void PipeWireLoop::listen() {
    static constexpr pw_core_events events = {.version = PW_VERSION_CORE_EVENTS, .error = coreError};
    pw_core_add_listener(core_, &coreHook_, &events, this);
}

std::shared_ptr<PipeWireLoop> PipeWireLoop::connect(std::string_view name) {
    auto connection = start(name);
    if (!connection) return nullptr;
    // Declared after `connection`, so on a failed return the lock is released before the
    // destructor stops the thread, which could not finish while waiting for it.
    const Locked locked(*connection);
    connection->core_ = pw_context_connect(connection->context_, nullptr, 0);
    if (!connection->core_) {
        // Once until the daemon answers: callers try again while it is away.
        if (!daemonMissingTold.exchange(true))
            logLine(
                fmt::format("sound: no PipeWire daemon ({}), so there is no sound, microphone or camera; install "
                            "pipewire and wireplumber and run \"systemctl --user enable --now pipewire wireplumber\"",
                            std::strerror(errno)));
        return nullptr;
    }
    daemonMissingTold = false;
    connection->listen();
    return connection;
}

std::shared_ptr<PipeWireLoop> PipeWireLoop::connect(std::string_view name, Descriptor remote) {
    auto connection = start(name);
    if (!connection || !remote) return nullptr;
    const Locked locked(*connection);
    // The core owns the socket from here on, and closes it when it disconnects.
    connection->core_ = pw_context_connect_fd(connection->context_, remote.release(), nullptr, 0);
    if (!connection->core_) return nullptr;
    connection->listen();
    return connection;
}

PipeWireLoop::~PipeWireLoop() {
    // Stopping joins the thread, so no callback runs during the rest; the caller must neither hold
    // the lock nor be on that thread. Then core, context and loop go in the reverse order of their
    // making.
    if (loop_) pw_thread_loop_stop(loop_);
    if (core_) {
        spa_hook_remove(&coreHook_);
        pw_core_disconnect(core_);
    }
    if (context_) pw_context_destroy(context_);
    if (loop_) pw_thread_loop_destroy(loop_);
}

PipeWireLoop::Locked::Locked(const PipeWireLoop& loop) : loop_(loop.loop_) {
    pw_thread_loop_lock(loop_);
}

PipeWireLoop::Locked::~Locked() {
    pw_thread_loop_unlock(loop_);
}

void PipeWireLoop::roundTrip() const {
    RoundTrip trip;
    awaitRoundTrip(loop_, core_, trip);
}

std::optional<std::uint32_t> PipeWireLoop::node(std::string_view name) const {
    return find({PW_KEY_NODE_NAME, name});
}

std::optional<std::uint32_t> PipeWireLoop::nodeOfClass(std::string_view mediaClass) const {
    return find({PW_KEY_MEDIA_CLASS, mediaClass, true});
}

// Works on its own copy of the search, which the callback fills in. A new registry announces every
// object that exists, so nothing needs to be remembered between searches.
std::optional<std::uint32_t> PipeWireLoop::find(NodeSearch search) const {
    pw_registry* registry = pw_core_get_registry(core_, PW_VERSION_REGISTRY, 0);
    if (!registry) return std::nullopt;
    spa_hook hook{};
    static constexpr pw_registry_events events = {.version = PW_VERSION_REGISTRY_EVENTS, .global = registryGlobal};
    pw_registry_add_listener(registry, &hook, &events, &search);
    // The daemon answers in order, so the announcements have all come before the sync's answer
    // does.
    roundTrip();
    releaseProxy(registry, hook);
    return search.id;
}

void releaseProxy(void* proxy, spa_hook& hook) {
    if (!proxy) return;
    spa_hook_remove(&hook);
    pw_proxy_destroy(static_cast<pw_proxy*>(proxy));
}

} // namespace lumivar::platform
