#pragma once

#include "LumivarReceiverKit/app/SessionHost.h"
#include "LumivarReceiverKit/app/model/ReceiverModel.h"

#include <QMenu>

#include <functional>

namespace lumivar::receiver {

/// The menu of the status item: what the receiver is doing and what it is, how the last session went, and the actions.
/// It is made again each time it opens, so it keeps nothing of its own. Main queue.
class ReceiverMenu {
public:
    ReceiverMenu(ReceiverModel& model, SessionHost& host, std::function<void()> quit);

    /// At the status item, or where the pointer is when the tray does not say.
    void popUp(QPoint at);

private:
    void rebuild();

    ReceiverModel& model_;
    SessionHost& host_;
    const std::function<void()> quit_;
    QMenu menu_;
};

} // namespace lumivar::receiver
