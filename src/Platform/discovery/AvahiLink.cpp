/*
 * Runs one Avahi client on a poll thread of its own, which callers reach through a list of tasks
 * and an eventfd that wakes the thread. Submitting and withdrawing a request are both such tasks,
 * so the request list and the client need no lock. Client states come back as tasks too: a running
 * daemon opens the requests, and a failed client is freed and made anew after a delay.
 */
#include "Platform/discovery/AvahiLink.h"

#include "Base/Log.h"
#include "Base/ThreadedQueue.h"

#include <avahi-common/error.h>
#include <avahi-common/timeval.h>
#include <fmt/core.h>
#include <sys/eventfd.h>

namespace lumivar::platform {
namespace {

constexpr std::chrono::milliseconds reconnectDelay = 1s;

} // namespace

AvahiLink::Ticket::Ticket(std::weak_ptr<AvahiLink> link, const Request* request, std::shared_ptr<void> listener)
    : link_(std::move(link)), request_(request), listener_(std::move(listener)) {}

// The removal is posted after the request's own submission, so it finds the request in the list.
// The pointer is only compared, never followed. The captured reference holds because the link
// stops its thread before its members go.
AvahiLink::Ticket::~Ticket() {
    if (const auto link = link_.lock())
        link->post([&requests = link->requests_, request = request_] {
            std::erase_if(requests, [&](const auto& open) { return open.get() == request; });
        });
}

void AvahiLink::Ticket::post(Task task) const {
    if (const auto link = link_.lock()) link->post(std::move(task));
}

AvahiLink::AvahiLink(std::string consequence)
    : consequence_(std::move(consequence)),
      wake_(Descriptor::checked(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK), "eventfd")), poll_(avahi_threaded_poll_new()) {
    if (!poll_) throwSystemError("avahi_threaded_poll_new");
    const AvahiPoll* events = avahi_threaded_poll_get(poll_);
    events->watch_new(
        events, wake_.get(), AVAHI_WATCH_IN,
        [](AvahiWatch*, int, AvahiWatchEvent, void* self) { static_cast<AvahiLink*>(self)->runPosted(); }, this);
    reconnect_ = events->timeout_new(
        events, nullptr, [](AvahiTimeout*, void* self) { static_cast<AvahiLink*>(self)->connect(); }, this);
    // Posted before the thread starts, this waits in the eventfd's count and runs at the first
    // poll.
    post([this] {
        nameThisThread("lumivar.avahi");
        connect();
    });
    avahi_threaded_poll_start(poll_);
}

AvahiLink::~AvahiLink() {
    // Stopping waits for the thread to end, so its members may be touched from here on. The
    // requests go before the client that their Avahi objects were made from.
    avahi_threaded_poll_stop(poll_);
    requests_.clear();
    if (client_) avahi_client_free(client_);
    avahi_threaded_poll_free(poll_);
}

std::unique_ptr<AvahiLink::Ticket> AvahiLink::submit(std::unique_ptr<Request> request, std::shared_ptr<void> listener) {
    auto ticket = std::make_unique<Ticket>(weak_from_this(), request.get(), std::move(listener));
    post([this, request = std::move(request)]() mutable {
        if (isRunning_) request->open(client_);
        requests_.push_back(std::move(request));
    });
    return ticket;
}

void AvahiLink::post(Task task) {
    posted_.with([&](std::vector<Task>& posted) { posted.push_back(std::move(task)); });
    eventfd_write(wake_.get(), 1);
}

void AvahiLink::runPosted() {
    eventfd_t count = 0;
    // Reading sets the count to zero before the list is taken: a task posted in between signals
    // again, so none is left waiting. Three posts before one wake give a count of 3, one read and
    // three tasks.
    eventfd_read(wake_.get(), &count);
    for (const Task& task : posted_.exchange({}))
        task();
}

void AvahiLink::connect() {
    // The first state is reported from inside avahi_client_new, and a client must not be freed from its own callback.
    const auto onState = [](AvahiClient*, AvahiClientState state, void* context) {
        auto* self = static_cast<AvahiLink*>(context);
        self->post([self, state] { self->enter(state); });
    };
    int error = 0;
    // With this flag a missing daemon still yields a client, which waits for it in the connecting
    // state; a null client is another failure, and is tried again.
    client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AVAHI_CLIENT_NO_FAIL, onState, this, &error);
    if (client_) return;
    reportMissing(avahi_strerror(error));
    connectLater();
}

void AvahiLink::enter(AvahiClientState state) {
    // A state posted before the client was freed can arrive after it.
    if (!client_) return;
    isRunning_ = state == AVAHI_CLIENT_S_RUNNING;
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        if (std::exchange(reportedMissing_, false)) logLine("discovery: avahi-daemon is running");
        for (const auto& request : requests_)
            request->open(client_);
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        for (const auto& request : requests_)
            request->hostRenaming();
        break;
    case AVAHI_CLIENT_CONNECTING: reportMissing("not running"); break;
    case AVAHI_CLIENT_FAILURE:
        reportMissing(avahi_strerror(avahi_client_errno(client_)));
        for (const auto& request : requests_)
            request->daemonLost();
        avahi_client_free(std::exchange(client_, nullptr));
        connectLater();
        break;
    }
}

void AvahiLink::connectLater() {
    timeval due;
    avahi_threaded_poll_get(poll_)->timeout_update(reconnect_, avahi_elapse_time(&due, reconnectDelay.count(), 0));
}

void AvahiLink::reportMissing(const char* cause) {
    // The flag stays set until the daemon runs, so a retry every second logs one line.
    if (std::exchange(reportedMissing_, true)) return;
    logLine(fmt::format("discovery: no avahi-daemon ({}), so {}; install it and run \"systemctl enable --now "
                        "avahi-daemon\"",
                        cause, consequence_));
}

} // namespace lumivar::platform
