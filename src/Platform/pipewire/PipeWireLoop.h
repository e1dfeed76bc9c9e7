#pragma once

#include "Platform/posix/Descriptor.h"

#include <spa/utils/hook.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct pw_thread_loop;
struct pw_context;
struct pw_core;

namespace lumivar::platform {

/// What a registry search looks for.
struct NodeSearch;

/// One connection to the PipeWire daemon, served by a thread of its own. Everything that touches the connection's
/// objects happens with the loop locked; PipeWire calls back on that thread, with the lock held.
class PipeWireLoop {
public:
    /// Null, after one line in the log that names the cause and the cure, when no PipeWire daemon answers.
    static std::shared_ptr<PipeWireLoop> connect(std::string_view name);
    /// Over a socket that another program connected for us, as a compositor does for its screen casts; null when
    /// PipeWire cannot use it.
    static std::shared_ptr<PipeWireLoop> connect(std::string_view name, Descriptor remote);

    ~PipeWireLoop();
    PipeWireLoop(const PipeWireLoop&) = delete;
    PipeWireLoop& operator=(const PipeWireLoop&) = delete;

    /// Holds the loop's lock. Never take it while holding a lock that a process callback takes.
    class Locked {
    public:
        explicit Locked(const PipeWireLoop& loop);
        ~Locked();
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        pw_thread_loop* const loop_;
    };

    pw_thread_loop* threadLoop() const { return loop_; }
    /// The daemon went away or refused us; the objects made on this connection are dead.
    bool broken() const { return broken_; }
    pw_core* core() const { return core_; }

    /// Waits until the daemon has answered everything asked before. Locked, not on the loop's thread.
    void roundTrip() const;
    /// The id of the node named so, from the daemon's registry. Locked, not on the loop's thread.
    std::optional<std::uint32_t> node(std::string_view name) const;
    /// The first node whose media class begins so. Locked, not on the loop's thread.
    std::optional<std::uint32_t> nodeOfClass(std::string_view mediaClass) const;

private:
    PipeWireLoop() = default;

    /// The thread and the context, not yet connected.
    static std::shared_ptr<PipeWireLoop> start(std::string_view name);
    void listen();

    std::optional<std::uint32_t> find(NodeSearch search) const;

    static void coreError(void* data, std::uint32_t id, int sequence, int result, const char* message);

    pw_thread_loop* loop_ = nullptr;
    pw_context* context_ = nullptr;
    pw_core* core_ = nullptr;
    spa_hook coreHook_{};
    std::atomic<bool> broken_ = false;
};

/// Stops listening to one of the daemon's objects, a registry or metadata, and lets it go; nothing when there is none.
/// Locked.
void releaseProxy(void* proxy, spa_hook& hook);

} // namespace lumivar::platform
