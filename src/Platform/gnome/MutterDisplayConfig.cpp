#include "Platform/gnome/MutterDisplayConfig.h"

#include <fmt/format.h>

namespace lumivar::platform {
namespace {

constexpr const char* displayConfigService = "org.gnome.Mutter.DisplayConfig";
constexpr BusObject displayConfig{displayConfigService, "/org/gnome/Mutter/DisplayConfig", displayConfigService};

} // namespace

MutterDisplayConfig::MutterDisplayConfig(Bus& bus) : bus_(bus) {
    try {
        monitorsChanged_ = bus_.onSignal(displayConfig, "MonitorsChanged", [this](BusMessage&) { changed_.emit(); });
    } catch (const BusError& error) {
        throw DisplayError(fmt::format("watching the display layout: {}", error.what()));
    }
}

MonitorsState MutterDisplayConfig::read() {
    try {
        auto answer = bus_.call(displayConfig, "GetCurrentState");
        return MonitorsState::read(answer);
    } catch (const BusError& error) {
        throw DisplayError(fmt::format("reading the display layout: {}", error.what()));
    }
}

void MutterDisplayConfig::apply(const MonitorsState& state) {
    try {
        bus_.call(displayConfig, "ApplyMonitorsConfig", [&](BusMessage& call) { state.writeConfig(call); });
    } catch (const BusError& error) {
        throw DisplayError(fmt::format("changing the display layout: {}", error.what()));
    }
}

} // namespace lumivar::platform
