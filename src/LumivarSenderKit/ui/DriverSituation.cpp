/*
 * Copies the setup's observables into plain values, so that the result does not follow later
 * changes and can be compared with another one.
 */
#include "LumivarSenderKit/ui/DriverSituation.h"

namespace lumivar::sender::ui {

DriverSituation DriverSituation::of(const MicrophoneSetup* setup) {
    if (!setup) return {};
    const auto& carried = setup->carried();
    return {.state = *setup->state(),
            .step = *setup->step(),
            .update = *setup->update(),
            .carried = carried ? std::optional(carried->name) : std::nullopt,
            .device = *setup->device()};
}

} // namespace lumivar::sender::ui
