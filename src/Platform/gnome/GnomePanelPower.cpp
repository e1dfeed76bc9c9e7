#include "Platform/gnome/GnomePanelPower.h"

#include "Base/Log.h"

#include <fmt/format.h>

namespace lumivar::platform {

GnomePanelPower::GnomePanelPower(QueueRef queue) {
    try {
        bus_ = std::make_unique<Bus>(Bus::Kind::session, std::move(queue));
        config_ = std::make_unique<MutterDisplayConfig>(*bus_);
        canSleep_ = config_->panelMode().has_value();
    } catch (const BusError& error) {
        logLine(fmt::format("power: no control of the panels: no session bus ({})", error.what()));
    } catch (const DisplayError& error) {
        logLine(fmt::format("power: no control of the panels ({}); log in to a GNOME session", error.what()));
    }
}

bool GnomePanelPower::asleep() {
    if (!canSleep_) return false;
    try {
        const auto mode = config_->panelMode();
        return mode && *mode != MutterDisplayConfig::PanelMode::on;
    } catch (const DisplayError&) {
        // A Mutter that has gone takes the session, and its panels, with it.
        return false;
    }
}

void GnomePanelPower::sleep() {
    if (!canSleep_) return logLine("power: the panel stays on: Mutter cannot switch it off here");
    try {
        config_->setPanelMode(MutterDisplayConfig::PanelMode::off);
    } catch (const DisplayError& error) {
        logLine(fmt::format("power: the panel stays on ({})", error.what()));
    }
}

bool GnomePanelPower::wake() {
    if (!config_) return false;
    try {
        if (asleep()) config_->setPanelMode(MutterDisplayConfig::PanelMode::on);
        return true;
    } catch (const DisplayError& error) {
        logLine(fmt::format("power: the panel stays dark ({})", error.what()));
        return false;
    }
}

} // namespace lumivar::platform
