#pragma once

#include "Base/Lifetime.h"
#include "LumivarSenderKit/session/SenderSnapshot.h"
#include "LumivarSenderKit/session/SessionEnvironment.h"
#include "LumivarSenderKit/session/SessionOptions.h"
#include "LumivarSenderKit/session/routes/DiscoveredReceiver.h"

#include <functional>
#include <string>
#include <vector>

namespace lumivar::sender {

/// What the stages of one session share: its options, its status, the ways to end it, and ways to continue later that
/// fall silent once it has ended. Main queue.
///
/// A session outlives the task in which it ends, so a stage may end it and then return in peace.
class SessionContext {
public:
    /// The session, as far as its stages may command it.
    class Owner {
    public:
        virtual void publish() = 0;
        /// Says goodbye to the receiver; the end follows when that has gone out.
        virtual void stop(const std::string& reason, bool relink = false) = 0;
        /// Ends at once, without a goodbye.
        virtual void finish(const std::string& reason) = 0;
        /// The user ended the stream with the desktop's own control: their Disconnect.
        virtual void stoppedByUser() = 0;

    protected:
        ~Owner() = default;
    };

    SessionContext(Owner& owner, SessionEnvironment& environment, DiscoveredReceiver target, SessionOptions options)
        : session(owner), environment(environment), target(std::move(target)), options(std::move(options)) {}

    Owner& session;
    SessionEnvironment& environment;
    const DiscoveredReceiver target;
    SessionOptions options;
    SenderSnapshot snapshot;

    /// The user's reason, while the receiver is given time to act on a power request.
    std::optional<std::string> closing;
    /// The goodbye has been sent, with this reason. The session ends for it, even when the receiver closes first.
    std::optional<std::string> stopping;

    bool hasEnded() const { return ended_; }
    bool isStopping() const { return stopping || ended_; }
    bool isLeaving() const { return closing || isStopping(); }
    bool showsDisplay() const { return options.purpose == SessionPurpose::display; }

    void markEnded() {
        ended_ = true;
        timers_.clear();
    }

    void setState(std::string text) {
        if (ended_) return;
        snapshot.state = std::move(text);
        session.publish();
    }

    Instant now() const { return environment.main->now(); }

    /// For callbacks that arrive on the main queue.
    template <class Callback>
    auto guard(Callback callback) {
        return lifetime_.guard([this, callback = std::move(callback)](auto&&... arguments) mutable {
            if (!ended_) callback(std::forward<decltype(arguments)>(arguments)...);
        });
    }

    /// For callbacks that arrive anywhere.
    template <class Callback>
    auto onMain(Callback callback) {
        return [main = environment.main, guarded = guard(std::move(callback))](auto... arguments) {
            main->post([guarded, ... arguments = std::move(arguments)]() mutable { guarded(std::move(arguments)...); });
        };
    }

    /// Runs `work`, which must not touch the session, off the main queue, and hands its result to `then` back on it.
    template <class Work, class Then>
    void inBackground(Work work, Then then) {
        environment.background->post([work = std::move(work), then = onMain(std::move(then))] { then(work()); });
    }

    template <class Callback>
    void after(Duration delay, Callback callback) {
        environment.main->postAfter(delay, guard(std::move(callback)));
    }

    /// Repeats until the session ends.
    template <class Callback>
    void every(Duration interval, Callback callback) {
        timers_.push_back(environment.main->every(interval, guard(std::move(callback))));
    }

private:
    bool ended_ = false;
    std::vector<Timer> timers_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
