/*
 * Runs a D-Bus connection over sd-bus, with blocking calls, calls sent without an answer, and
 * signals handed to listeners. Signals reach their listeners through `dispatch`, which empties
 * sd-bus's own read queue. On a connection with a queue, the read watch runs it when bytes arrive,
 * and `call` and `onSignal` schedule it too, since waiting for an answer can pull signals off the
 * socket unseen. A connection without a queue has no watch and dispatches only within `call` and
 * `waitUntil`.
 */
#include "Platform/dbus/Bus.h"

#include <fmt/format.h>
#include <systemd/sd-bus.h>

namespace lumivar::platform {
namespace {

/// Callers are on the main queue, and a peer ends the session after four silent seconds.
constexpr std::chrono::microseconds callTimeout = 2s;

// `call` picks among these overloads by the alternative that an `Argument` holds, so a new
// alternative needs its own overload with the matching type letter.
int append(sd_bus_message* message, bool value) {
    return sd_bus_message_append(message, "b", int{value});
}

int append(sd_bus_message* message, std::int32_t value) {
    return sd_bus_message_append(message, "i", value);
}

int append(sd_bus_message* message, std::uint32_t value) {
    return sd_bus_message_append(message, "u", value);
}

int append(sd_bus_message* message, double value) {
    return sd_bus_message_append(message, "d", value);
}

int append(sd_bus_message* message, const std::string& value) {
    return sd_bus_message_append(message, "s", value.c_str());
}

int append(sd_bus_message* message, const ObjectPath& value) {
    return sd_bus_message_append(message, "o", value.path.c_str());
}

// What a subscription keeps alive. sd-bus holds a bare pointer to it, so it must not move while
// the slot exists. The destructor's body releases the slot before the listener is destroyed, so no
// signal can reach a dead listener.
struct Match {
    std::function<void(BusMessage&)> listener;
    sd_bus_slot* slot = nullptr;

    ~Match() { sd_bus_slot_unref(slot); }

    static int deliver(sd_bus_message* signal, void* match, sd_bus_error*) {
        // sd-bus keeps its own reference to the signal, and `BusMessage` releases one at its end,
        // so one is added for it.
        BusMessage message(sd_bus_message_ref(signal));
        // A copy, since the listener may cancel its subscription.
        const auto listener = static_cast<Match*>(match)->listener;
        try {
            listener(message);
        } catch (const BusError&) {
        }
        return 0;
    }
};

} // namespace

void Bus::Close::operator()(sd_bus* bus) const {
    sd_bus_flush_close_unref(bus);
}

sd_bus* Bus::open(Kind kind) {
    sd_bus* bus = nullptr;
    BusError::check(kind == Kind::system ? sd_bus_open_system(&bus) : sd_bus_open_user(&bus), "connecting to D-Bus");
    sd_bus_set_method_call_timeout(bus, callTimeout.count());
    return bus;
}

Bus::Bus(Kind kind, QueueRef queue) : queue_(std::move(queue)), bus_(open(kind)) {
    // The watch comes last because it needs the descriptor of an open connection.
    watch_.emplace(BusError::check(sd_bus_get_fd(bus_.get()), "connecting to D-Bus"), queue_, [this] { dispatch(); });
}

Bus::Bus(Kind kind) : bus_(open(kind)) {}

BusMessage Bus::call(const BusObject& object, const char* method, std::initializer_list<Argument> arguments) {
    return call(object, method, [&](BusMessage& request) {
        for (const auto& argument : arguments)
            BusError::check(std::visit([&](const auto& value) { return append(request.get(), value); }, argument),
                            method);
    });
}

BusMessage Bus::request(const BusObject& object, const char* method, const Writer& write) {
    sd_bus_message* raw = nullptr;
    BusError::check(
        sd_bus_message_new_method_call(bus_.get(), &raw, object.service, object.path, object.interface, method),
        method);
    BusMessage request(raw);
    write(request);
    return request;
}

BusMessage Bus::call(const BusObject& object, const char* method, const Writer& write) {
    // The arguments are written in full before anything is sent, so a writer that throws leaves
    // the bus untouched.
    const BusMessage request = this->request(object, method, write);

    // Signals that arrive before the answer are read with it, and so never make the descriptor readable.
    if (queue_) pendingDispatch_ = queue_->after(0s, [this] { dispatch(); });

    sd_bus_error error{};
    const std::unique_ptr<sd_bus_error, decltype(&sd_bus_error_free)> freeError(&error, sd_bus_error_free);
    sd_bus_message* answer = nullptr;
    // The 0 stands for the connection's default timeout, which `open` has set to `callTimeout`.
    const int result = sd_bus_call(bus_.get(), request.get(), 0, &error, &answer);
    // What came before the answer on a connection that nobody watches (the bus's greeting) would stay queued; asked
    // first, since a read that finds nothing is what this connection saves.
    std::uint64_t queued = 0;
    if (!queue_ && sd_bus_get_n_queued_read(bus_.get(), &queued) >= 0 && queued > 0) dispatch();
    // The peer's own words are preferred; without them the error number is put into words. Both
    // throws come after the dispatch above, so a failed call leaves no queued messages behind
    // either.
    if (result < 0 && error.message) throw BusError(fmt::format("{}: {}", method, error.message));
    BusError::check(result, method);
    return BusMessage(answer);
}

BusMessage Bus::property(const BusObject& object, const char* name) {
    auto answer = call({object.service, object.path, "org.freedesktop.DBus.Properties"}, "Get",
                       {std::string(object.interface), std::string(name)});
    // `Get` wraps its answer in a variant. Once that is entered, a property of type "u" is read
    // with a plain `readUnsigned()`.
    answer.enterVariant();
    return answer;
}

Subscription Bus::onSignal(const BusObject& object, const char* name, std::function<void(BusMessage&)> listener) {
    if (!queue_) throw BusError(std::string(name) + ": no signals on a connection for calls alone");
    auto match = std::make_shared<Match>(std::move(listener));
    // Adding the match is itself a blocking exchange with the bus, so signals may be read along
    // with its answer here too.
    pendingDispatch_ = queue_->after(0s, [this] { dispatch(); });
    BusError::check(sd_bus_match_signal(bus_.get(), &match->slot, object.service, object.path, object.interface, name,
                                        Match::deliver, match.get()),
                    name);
    // The subscription now owns the match, and dropping it removes the match from the bus
    // connection.
    return Subscription(std::move(match));
}

void Bus::send(const BusObject& object, const char* method, const Writer& write) {
    const BusMessage request = this->request(object, method, write);
    // Tells the peer not to answer, so an error on its side is never learned here.
    BusError::check(sd_bus_message_set_expect_reply(request.get(), 0), method);
    BusError::check(sd_bus_send(bus_.get(), request.get(), nullptr), method);
    // Sending may only queue the message when the socket is full; the flush blocks until it is
    // written out.
    BusError::check(sd_bus_flush(bus_.get()), method);
}

bool Bus::waitUntil(const std::function<bool()>& done, Duration timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Dispatching comes before the test, so with a timeout of zero whatever has already
        // arrived still counts. Listeners run inside this call.
        dispatch();
        if (done()) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        // Without a watch, because the connection has closed or never had a queue, there is one
        // round and no waiting.
        if (left <= 0us || !watch_) return false;
        sd_bus_wait(bus_.get(), left.count());
    }
}

void Bus::dispatch() {
    int result = 0;
    // One call handles at most one message, and 0 means that nothing is left.
    do
        result = sd_bus_process(bus_.get(), nullptr);
    while (result > 0);
    // A closed socket stays readable, so a watch left on it would keep firing for nothing.
    if (sd_bus_is_open(bus_.get()) <= 0) watch_.reset();
}

} // namespace lumivar::platform
