/*
 * Turns Mutter's DisplayConfig object on the bus into plain C++ calls: the constructor subscribes
 * to two D-Bus signals and passes each on without its contents, and the methods read or change the
 * layout and the panels' power. Bus failures are rethrown as `DisplayError` with a few words on
 * what was being done. No state is kept here, so each read asks Mutter again.
 */
#include "Platform/gnome/MutterDisplayConfig.h"

#include <fmt/format.h>

namespace lumivar::platform {
namespace {

constexpr const char* displayConfigService = "org.gnome.Mutter.DisplayConfig";
constexpr BusObject displayConfig{displayConfigService, "/org/gnome/Mutter/DisplayConfig", displayConfigService};
// The same object through the standard properties interface, which carries both the
// `PropertiesChanged` signal and the `Set` call.
constexpr BusObject properties{displayConfigService, displayConfig.path, "org.freedesktop.DBus.Properties"};
constexpr const char* powerSaveMode = "PowerSaveMode";

} // namespace

MutterDisplayConfig::MutterDisplayConfig(Bus& bus) : bus_(bus) {
    try {
        monitorsChanged_ = bus_.onSignal(displayConfig, "MonitorsChanged", [this](BusMessage&) { changed_.emit(); });
        propertiesSignal_ =
            bus_.onSignal(properties, "PropertiesChanged", [this](BusMessage&) { propertiesChanged_.emit(); });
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

std::optional<MutterDisplayConfig::PanelMode> MutterDisplayConfig::panelMode() {
    std::int32_t mode = 0;
    try {
        mode = bus_.property(displayConfig, powerSaveMode).readInt();
    } catch (const BusError& error) {
        throw DisplayError(fmt::format("reading the panels' power: {}", error.what()));
    }
    // Mutter answers -1 for monitors whose power it cannot switch.
    if (mode < static_cast<std::int32_t>(PanelMode::on) || mode > static_cast<std::int32_t>(PanelMode::off))
        return std::nullopt;
    // The check above lets only 0 to 3 through, so the cast meets a named level: 3 becomes `off`,
    // while -1 has already returned as absent.
    return static_cast<PanelMode>(mode);
}

void MutterDisplayConfig::setPanelMode(PanelMode mode) {
    try {
        bus_.call(properties, "Set", [&](BusMessage& call) {
            call.add(displayConfig.interface).add(powerSaveMode);
            // `Set` takes the value as a variant, so the integer is wrapped in one of type "i";
            // `off` goes out as 3.
            call.open('v', "i").add(static_cast<std::int32_t>(mode)).close();
        });
    } catch (const BusError& error) {
        throw DisplayError(fmt::format("switching the panels' power: {}", error.what()));
    }
}

} // namespace lumivar::platform
