#pragma once

#include "LumivarReceiverKit/app/SessionHost.h"
#include "LumivarReceiverKit/app/model/ReceiverModel.h"

#include <QMenu>

#include <cstdint>
#include <functional>

namespace lumivar::receiver {

/// The menu of the status item: what the receiver is doing and what it is, how the last session went, and the actions.
/// It is made again each time it opens, so it keeps nothing of its own. Main queue.
class ReceiverMenu {
public:
    struct Actions {
        /// The one that the receiver listens on, or 0.
        std::function<std::uint16_t()> port;
        std::function<void()> showSettings;
        std::function<void()> showSetup;
        /// A required item of the setup is not done.
        std::function<bool()> setupMissing;
        /// Wrong codes have locked pairing, and the person here may lift the lock.
        std::function<bool()> pairingLocked;
        std::function<void()> allowPairing;
        /// None where the app is not uninstalled from here.
        std::function<void()> uninstall;
        std::function<void()> quit;
    };

    ReceiverMenu(ReceiverModel& model, SessionHost& host, Actions actions);

    /// At the status item, or where the pointer is when the tray does not say.
    void popUp(QPoint at);

private:
    void rebuild();

    ReceiverModel& model_;
    SessionHost& host_;
    const Actions actions_;
    QMenu menu_;
};

} // namespace lumivar::receiver
