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
    /// `port` is the one that the receiver listens on, or 0.
    ReceiverMenu(ReceiverModel& model, SessionHost& host, std::function<std::uint16_t()> port,
                 std::function<void()> quit);

    /// At the status item, or where the pointer is when the tray does not say.
    void popUp(QPoint at);

private:
    void rebuild();

    ReceiverModel& model_;
    SessionHost& host_;
    const std::function<std::uint16_t()> port_;
    const std::function<void()> quit_;
    QMenu menu_;
};

} // namespace lumivar::receiver
