#pragma once

#include "LumivarReceiverKit/app/model/ReceiverModel.h"
#include "LumivarReceiverKit/session/AfterSessionPower.h"
#include "LumivarReceiverKit/window/ScreenServices.h"

#include <memory>

namespace lumivar::receiver {

class ReceiverScreen;
class ReceiverSession;

/// Holds the one running session, and joins it to the screen, the settings and the status. Main queue.
class SessionHost {
public:
    /// `screen` is null on a computer that cannot draw a stream, where no session is ever run.
    SessionHost(const ScreenServices& services, ReceiverModel& model, ReceiverScreen* screen, bool windowed);

    /// Null between sessions.
    const std::shared_ptr<ReceiverSession>& session() const { return session_; }

    /// Starts a new session that has come in over a link of this kind.
    void run(std::shared_ptr<ReceiverSession> session, LinkKind link);

    /// The user's wish: fades the picture out, and tells the sender not to come back by itself.
    void stopStreaming();
    /// Ends the session, if there is one, in a way that leaves the panel alone afterwards.
    void stopHere(const std::string& reason, bool pause);

    const Signal<>& sessionBegan() const { return sessionBegan_; }
    /// Once it is gone, and the status says so.
    const Signal<>& sessionEnded() const { return sessionEnded_; }

private:
    void connectScreen();
    void prepareScreen();
    void sendOptions() const;

    void peerAdmitted(const Hello& hello, LinkKind link);
    void handedOver(LinkKind link);
    void settingsFromSender(const ReceiverOptionsChange& change);
    bool screenDiffersFromSettings() const;
    void ended(const std::string& reason);
    void senderStayedAway();
    void screensChanged();

    const QueueRef queue_;
    ReceiverModel& model_;
    ReceiverScreen* const screen_;
    AfterSessionPower afterwards_;

    std::shared_ptr<ReceiverSession> session_;
    Instant startedAt_;
    bool stoppedHere_ = false;
    bool reopening_ = false;

    Signal<> sessionBegan_;
    Signal<> sessionEnded_;
    Timer optionsDelay_;
    Timer screenCheck_;
    Timer reopenFallback_;
    Timer memoryReturn_;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
