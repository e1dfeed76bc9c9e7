#pragma once

#include "LumivarSenderKit/app/model/KeptDisplay.h"
#include "LumivarSenderKit/app/model/ModelContext.h"
#include "LumivarSenderKit/app/model/PairingDesk.h"
#include "LumivarSenderKit/session/SenderSession.h"

namespace lumivar::sender {

/// Holds the one session: builds it from the settings, publishes what it reports, and follows one that ended only to
/// start again with its successor. The model's other parts listen to it. Main queue.
class SessionKeeper {
public:
    enum class Initiator { user, app };

    SessionKeeper(ModelContext& context, PairingDesk& pairing, KeptDisplay& keptDisplay);

    /// Null between sessions.
    SenderSession* session() const { return session_.get(); }
    /// The same, but also null for a quality test and once the user has ended the session.
    SenderSession* displaySession() const;

    void connect(DiscoveredReceiver receiver, Initiator initiator);
    void runQualityTest(const DiscoveredReceiver& receiver);
    void disconnect(bool powerReceiver);
    void closeForQuit(bool powerReceiver, std::function<void()> done);
    void restart(const std::string& reason);

    /// The running session is about to end, and another with the same receiver is to follow.
    void reconnectAfterEnd();
    void forgetReconnect() { reconnect_.reset(); }
    /// Starts the session that is to follow; false when none is.
    bool reconnectNow();

    Signal<Initiator> willConnect;
    Signal<> streamingBegan;
    /// The stream lost the first kind of link and goes on over the second.
    Signal<LinkKind, LinkKind> resumed;
    /// The user has ended the session, on either computer, and does not want it back.
    Signal<> stoppedByUser;
    /// The session with this receiver has gone.
    Signal<DiscoveredReceiver> testEnded;
    /// The same for a display session, unless another follows at once or the app quits.
    Signal<DiscoveredReceiver> fellIdle;
    /// Any session has gone, before whatever follows.
    Signal<> ended;

private:
    void displayUpdated(const SenderSnapshot& snapshot);
    void displayEnded(const std::string& reason);
    void noteWhyItEnded(const SenderSession& session);
    void qualityTestEnded(const std::string& reason);
    void clear(const std::string& reason);
    bool finishQuit();

    ModelContext& context_;
    AppState& state_;
    PairingDesk& pairing_;
    KeptDisplay& keptDisplay_;

    std::shared_ptr<SenderSession> session_;
    std::optional<DiscoveredReceiver> reconnect_;
    std::optional<Instant> askedBackAt_;
    bool codeOfferedAgain_ = false;
    std::function<void()> quitDone_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
