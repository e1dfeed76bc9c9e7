#pragma once

#include "Base/Guarded.h"
#include "Base/Queue.h"
#include "Base/Releasing.h"
#include "Platform/posix/Descriptor.h"

#include <avahi-client/client.h>
#include <avahi-common/thread-watch.h>

#include <functional>
#include <memory>
#include <vector>

namespace lumivar::platform {

/// Owns an object of the Avahi library.
template <class Object, auto release>
using AvahiOwned = std::unique_ptr<Object, Releasing<release>>;

/// Carries answers from Avahi's thread to a listener on its own queue, unless the listener has gone by then.
template <class... Arguments>
class Mailbox {
public:
    using Listener = std::function<void(Arguments...)>;

    Mailbox(const QueueRef& queue, const std::shared_ptr<Listener>& listener) : queue_(queue), listener_(listener) {}

    void send(std::decay_t<Arguments>... arguments) const {
        if (const QueueRef queue = queue_.lock())
            queue->post([held = listener_, arguments...] {
                if (const auto listener = held.lock()) (*listener)(arguments...);
            });
    }

private:
    std::weak_ptr<Queue> queue_;
    std::weak_ptr<Listener> listener_;
};

/// A connection to avahi-daemon that outlasts the daemon: requests wait until it runs and are opened again when it
/// comes back. Every call into Avahi waits for the daemon's answer, so all are made on a thread of the link's own. Any
/// thread may call the link.
class AvahiLink : public std::enable_shared_from_this<AvahiLink> {
public:
    /// Something asked of the daemon. It is called and destroyed on the link's thread.
    class Request {
    public:
        virtual ~Request() = default;
        /// The daemon is ready. Also called when the request is open already.
        virtual void open(AvahiClient* client) = 0;
        /// The daemon has gone, and every object that was made from its client must go too.
        virtual void daemonLost() = 0;
        /// The daemon is choosing this host's name anew; `open` follows.
        virtual void hostRenaming() {}
    };

    /// Keeps a request open and its listener alive.
    class Ticket {
    public:
        Ticket(std::weak_ptr<AvahiLink> link, const Request* request, std::shared_ptr<void> listener);
        Ticket(const Ticket&) = delete;
        ~Ticket();

        /// Runs the task on the link's thread, where the request still exists then.
        void post(Task task) const;

    private:
        std::weak_ptr<AvahiLink> link_;
        const Request* request_;
        std::shared_ptr<void> listener_;
    };

    /// `consequence` tells the log what does not work while the daemon is missing.
    explicit AvahiLink(std::string consequence);
    ~AvahiLink();

    std::unique_ptr<Ticket> submit(std::unique_ptr<Request> request, std::shared_ptr<void> listener);

private:
    void post(Task task);
    void runPosted();
    void connect();
    void enter(AvahiClientState state);
    void connectLater();
    void reportMissing(const char* cause);

    const std::string consequence_;
    Guarded<std::vector<Task>> posted_;
    Descriptor wake_;
    AvahiThreadedPoll* const poll_;

    // The rest belongs to the link's thread.
    AvahiTimeout* reconnect_ = nullptr;
    AvahiClient* client_ = nullptr;
    bool isRunning_ = false;
    bool reportedMissing_ = false;
    std::vector<std::unique_ptr<Request>> requests_;
};

} // namespace lumivar::platform
