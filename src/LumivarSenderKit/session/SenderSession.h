#pragma once

#include "LumivarCore/wire/Bye.h"
#include "LumivarCore/wire/Message.h"
#include "LumivarSenderKit/capture/display/MirrorSource.h"
#include "LumivarSenderKit/session/SessionContext.h"
#include "LumivarSenderKit/session/handover/HandoverOutcome.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace lumivar {
class Connection;
}

namespace lumivar::sender {

class VirtualDisplay;
struct StreamPlan;

/// One attempt to show this computer on one receiver, from the search for a route to the end of the stream. It hands
/// the work from stage to stage, routes the receiver's messages to them, and takes them down in order.
///
/// Main queue. Make it with `std::make_shared`, set the callbacks, call `start`; it may be dropped from within `onEnd`.
class SenderSession final : public std::enable_shared_from_this<SenderSession>, private SessionContext::Owner {
public:
    using Purpose = SessionPurpose;
    using KeepDisplay = std::function<void(std::shared_ptr<VirtualDisplay>)>;

    SenderSession(SessionEnvironment& environment, DiscoveredReceiver target, SessionOptions options);
    virtual ~SenderSession();

    /// After each change of the snapshot.
    std::function<void(const SenderSnapshot&)> onUpdate;
    /// Once, and last.
    std::function<void(const std::string& reason)> onEnd;
    /// How the recovery from a lost link came out. When it failed, the end follows.
    std::function<void(bool resumed, LinkKind lost, LinkKind now)> onResume;
    /// At the end, with the lid closed: removing this display would leave the desktop without any.
    KeepDisplay onKeepDisplay;
    /// The user ended the stream with the desktop's own control, such as GNOME's screen-sharing indicator: their
    /// Disconnect, which the owner carries out. Without it the session closes as at the user's word.
    std::function<void()> onStoppedByUser;

    /// Offers the display that an earlier session left; it is used when it fits this stream.
    void setAdoptableDisplay(std::shared_ptr<VirtualDisplay> display);

    void start();
    /// With `relink`, the receiver is told that this computer connects again at once. Only the first reason counts.
    void stop(const std::string& reason, bool relink = false) override;
    /// The user's way out: a receiver that shows the stream gets 3 s to act on the power request.
    void close(const std::string& reason, std::optional<ReceiverPower> power);

    const SenderSnapshot& snapshot() const { return context_.snapshot; }
    const DiscoveredReceiver& target() const { return context_.target; }
    const SessionOptions& options() const { return context_.options; }
    DisplayRole displayRole() const { return context_.options.role; }
    bool isClosing() const { return context_.closing.has_value(); }
    bool isStopping() const { return context_.isStopping(); }

    /// The receiver's user stopped the stream, and does not want it back by itself.
    bool pausedByReceiver() const { return pausedByReceiver_; }
    /// The receiver ended the session in order to be connected to again, and whether that was to reopen its stream.
    bool askedBack() const { return askedBack_; }
    bool reopened() const { return reopened_; }
    /// It ended for want of a code: the receiver's went untyped and it asked us back, or our key for it is lost.
    bool endedForCode() const;
    /// The mirrored display went away with the closing of the lid.
    bool endedForLid() const;

    void submitPairingCode(const std::string& code);

    /// The real display that is streamed as it is; none when the stream has a display of its own.
    std::optional<MirrorSource> mirrorSource() const;
    /// The choice that the added display's mode stands for, which the user may have changed in the system's settings.
    std::optional<DisplaySize> shownDisplaySize() const;
    void setDisplaySize(DisplaySize size);
    void setSound(bool on);
    void setDeband(Deband level);
    void setFlashBlocks(bool on) { context_.options.flashBlocks = on; }
    /// Ignored unless the receiver has said that it takes changes from us.
    void setReceiverOptions(const ReceiverOptionsChange& change);
    /// A fixed brightness setting, or none to follow this computer's panel.
    void setReceiverBrightness(std::optional<double> level);
    void setBrightnessOffsets(std::map<std::string, double> offsets);
    void sendBrightness();

    /// The lid closed during the session.
    void lidClosed();
    void displaysSlept(bool force = false);
    void displaysWoke();
    void systemWoke();

    /// True during a planned move and during the recovery from a lost link.
    bool isHandingOver() const;
    /// Does not ask whether the stream is on such a link already.
    bool canHandOver(LinkKind to) const;
    /// Moves the running stream to a link of that kind. False, and nothing else, when it cannot. `done` is not called
    /// when the session ends for another reason meanwhile.
    bool handover(LinkKind to, std::function<void(HandoverOutcome)> done);

    /// The reason for an end that the user asked for on this computer.
    static std::string stoppedHere();
    /// Logs whether this desktop lets the receiver's input be posted; there is nobody to ask for that.
    static void requestInputAccess(const platform::InputSink& input);

private:
    struct Stages;

    void publish() override;
    void finish(const std::string& cause) override;
    void stoppedByUser() override;
    void takeDown(const std::string& reason, const KeepDisplay& keep);

    void connected(std::shared_ptr<Connection> connection, const Route& route);
    void heartbeat();
    void welcomed(const Bytes& payload);
    void admitted(const Welcome& welcome);
    void planned(const StreamPlan& plan);
    void streaming();
    void moved();
    void recovered(bool resumed, LinkKind lost);

    void handleMessage(const Message& message);
    void dispatch(const Message& message);
    void inputReceived(const Bytes& payload);
    void displaySleepReceived(const Bytes& payload);
    void byeReceived(const Bytes& payload);
    void declareUserActivity(const std::string& reason, bool force);

    SessionContext context_;
    const std::unique_ptr<Stages> stages_;
    bool pausedByReceiver_ = false;
    bool askedBack_ = false;
    bool reopened_ = false;
};

} // namespace lumivar::sender
