/*
 * Reads the displays, computer name and settings afresh on each call, so a change shows in the
 * next welcome.
 */
#include "LumivarReceiverKit/app/model/ReceiverProfile.h"

#include "LumivarCore/services/MachineFacts.h"

namespace lumivar::receiver {

Welcome ReceiverProfile::currentWelcome() const {
    // A windowed receiver reports no mode switching, whatever the setting says.
    const bool switching = *settings_.matchPanelMode && !windowed_;
    Welcome welcome = hardware_.welcome(ComputerName::current(), chosenDisplayID(), switching);
    welcome.updates = updates;
    return welcome;
}

} // namespace lumivar::receiver
