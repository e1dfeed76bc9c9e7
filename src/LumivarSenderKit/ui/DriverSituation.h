#pragma once

#include "LumivarSenderKit/media/driver/MicrophoneSetup.h"

#include <optional>
#include <string>

namespace lumivar::sender::ui {

/// The virtual microphone's driver as the setup card and the devices card word it: the setup's observables at one
/// moment, so that their texts are decided over plain values.
struct DriverSituation {
    MicrophoneSetup::State state = MicrophoneSetup::State::missing;
    MicrophoneSetup::Step step;
    /// The installed carried driver is older than the one that the app carries.
    bool update = false;
    /// The name of the driver that the app carries; none when it carries none and the outside one is used.
    std::optional<std::string> carried;
    /// The name of the device in use, else of the driver.
    std::string device = MicrophoneSetup::outsideName;

    /// A setup's values now; the defaults without one.
    static DriverSituation of(const MicrophoneSetup* setup);

    /// The driver's name, whether it is carried or not.
    std::string name() const { return carried.value_or(MicrophoneSetup::outsideName); }
    /// Nothing under way, nothing failed and nothing to install: no status has anything to say.
    bool settled() const {
        return state == MicrophoneSetup::State::ready && step.kind == MicrophoneSetup::Step::Kind::idle && !update;
    }
    bool operator==(const DriverSituation&) const = default;
};

} // namespace lumivar::sender::ui
