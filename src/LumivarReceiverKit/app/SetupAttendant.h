#pragma once

#include "Base/Lifetime.h"
#include "Base/SerialQueue.h"
#include "LumivarReceiverKit/app/model/ReceiverSetup.h"
#include "LumivarReceiverKit/session/LentDevice.h"
#include "LumivarReceiverKit/session/advertiser/Advertiser.h"
#include "LumivarReceiverKit/ui/SetupWindow.h"
#include "Platform/network/Network.h"

#include <functional>
#include <optional>

namespace lumivar::receiver {

/// Keeps the setup checklist up to date and shows it: by itself soon after launch while something required is missing
/// and no sender is there, closing again once all is done, and whenever the user asks. Main queue.
class SetupAttendant {
public:
    struct Sources {
        /// None while the receiver does not advertise itself.
        std::function<std::optional<Advertiser::Visibility>()> visibility;
        std::function<bool()> hasSession;
        /// The devices that a session would lend. They are asked on `background`, since finding one may take a while.
        LentDevices devices;
        QueueRef background;
        /// Asked whether a policy keeps the receiver off the local network.
        const platform::Network& network;
    };

    SetupAttendant(QueueRef main, ReceiverSettings& settings, Sources sources);

    const ReceiverSetup& setup() const { return setup_; }

    /// After a restart for an update, the window stays shut unless the user asks for it.
    void holdBack() { mayOpen_ = false; }
    /// Reads now, then every second while the launch is recent or the window is open. Only a receiver that can show a
    /// stream starts it: without one, nothing here is worth asking for unbidden.
    void start();
    /// Drops a request that comes while a reading is under way.
    void read();
    /// The user's own request: from now on the window neither opens nor closes by itself.
    void show();
    /// A sender has come: a window that opened by itself gives the screen up to the stream.
    void sessionBegan();

private:
    void rowsChanged();
    void userClosed();
    ReceiverSetup::Network network(bool denied) const;

    const QueueRef main_;
    ReceiverSettings& settings_;
    const Sources sources_;
    const Instant launchedAt_;
    ReceiverSetup setup_;
    SetupWindow window_;
    bool mayOpen_ = true;
    bool openedForSetup_ = false;
    bool reading_ = false;
    /// Its destruction waits for a local network test under way, which asks `Sources::network`.
    SerialQueue localNetwork_{"lumivar.localnetwork"};
    Timer ticks_;
    Timer closing_;
    std::vector<Subscription> subscriptions_;
    Lifetime lifetime_;
};

} // namespace lumivar::receiver
