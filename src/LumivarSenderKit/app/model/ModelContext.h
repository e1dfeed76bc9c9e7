#pragma once

#include "LumivarSenderKit/app/model/AppEnvironment.h"
#include "LumivarSenderKit/app/model/AppState.h"
#include "LumivarSenderKit/app/settings/SenderSettings.h"

#include <string_view>

namespace lumivar::sender {

/// What the parts of the app model share. Main queue.
struct ModelContext {
    AppState& state;
    SenderSettings& settings;
    const AppEnvironment& environment;
    SessionEnvironment& system;
    Queue& main;

    /// The displays sleep, or the whole computer is about to. No session starts by itself meanwhile.
    bool screensAsleep = false;
    Signal<> mayQuit = {};

    bool lidClosed() const;
    /// Some Thunderbolt interface has a link.
    bool cableIsPlugged() const;
    /// Asks afresh, and publishes the answer.
    bool mayRecordScreen() const;
};

/// A diagnostic with the time of day, by which a night of sleeping and waking can be followed.
void logTimed(std::string_view text);

constexpr std::string_view lidText(bool closed) {
    return closed ? "closed" : "open";
}

} // namespace lumivar::sender
