/*
 * Answers questions about the computer by asking the system afresh at each call; only the answer
 * about screen capture is also kept, in the app state.
 */
#include "LumivarSenderKit/app/model/ModelContext.h"

#include "LumivarSenderKit/common/SenderLog.h"
#include "LumivarSenderKit/session/routes/RoutePlanner.h"
#include "Platform/network/Network.h"
#include "Platform/power/Power.h"
#include "Platform/screen/ScreenSource.h"

#include <fmt/chrono.h>

#include <algorithm>

namespace lumivar::sender {

bool ModelContext::lidClosed() const {
    return system.power.lidClosed();
}

bool ModelContext::cableIsPlugged() const {
    // An interface whose activity cannot be told counts as having no link.
    return std::ranges::any_of(system.planner.currentInterfaces(), [this](const LocalInterface& interface) {
        return interface.kind == LinkKind::thunderbolt && system.network.isActive(interface.name).value_or(false);
    });
}

bool ModelContext::mayRecordScreen() const {
    // The state is held by reference, so a const method can publish.
    state.screenRecordingGranted.update(system.screen.isAvailable());
    return *state.screenRecordingGranted;
}

void logTimed(std::string_view text) {
    if (logStats()) logDetail(fmt::format("{:%H:%M:%S} {}", fmt::localtime(std::time(nullptr)), text));
}

} // namespace lumivar::sender
