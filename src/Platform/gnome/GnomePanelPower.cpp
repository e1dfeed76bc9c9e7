#include "Platform/gnome/GnomePanelPower.h"

#include "Base/Log.h"

#include <fmt/format.h>

namespace lumivar::platform {
namespace {

constexpr BusObject sessionManager{"org.gnome.SessionManager", "/org/gnome/SessionManager", "org.gnome.SessionManager"};
/// The session manager's flag that keeps the session from counting as idle, which is what blanks and locks it.
constexpr std::uint32_t inhibitIdle = 8;
/// We have no X window to name, and the session manager takes none.
constexpr std::uint32_t noWindow = 0;

/// The session manager ends it when we call, or when our connection goes.
class IdleInhibition {
public:
    IdleInhibition(std::shared_ptr<Bus> bus, std::uint32_t cookie) : bus_(std::move(bus)), cookie_(cookie) {}

    ~IdleInhibition() {
        try {
            bus_->call(sessionManager, "Uninhibit", {cookie_});
        } catch (const BusError&) {
            // The session manager has gone, and the inhibition with it.
        }
    }

    IdleInhibition(const IdleInhibition&) = delete;
    IdleInhibition& operator=(const IdleInhibition&) = delete;

private:
    std::shared_ptr<Bus> bus_;
    std::uint32_t cookie_;
};

} // namespace

GnomePanelPower::GnomePanelPower(QueueRef queue) {
    try {
        bus_ = std::make_shared<Bus>(Bus::Kind::session, std::move(queue));
        config_ = std::make_unique<MutterDisplayConfig>(*bus_);
        powerChanged_ = config_->propertiesChanged().connect([this] { asleep_.reset(); });
        canSleep_ = config_->panelMode().has_value();
    } catch (const BusError& error) {
        logLine(fmt::format("power: no control of the panels: no session bus ({})", error.what()));
    } catch (const DisplayError& error) {
        // Nobody answers for the panels, so none can be lit either.
        config_.reset();
        logLine(fmt::format("power: no control of the panels ({}); log in to a GNOME session", error.what()));
    }
}

bool GnomePanelPower::asleep() {
    if (!canSleep_) return false;
    if (asleep_) return *asleep_;
    try {
        const auto mode = config_->panelMode();
        asleep_ = mode && *mode != MutterDisplayConfig::PanelMode::on;
        return *asleep_;
    } catch (const DisplayError&) {
        // A Mutter that has gone takes the session, and its panels, with it.
        return false;
    }
}

void GnomePanelPower::sleep() {
    if (!canSleep_) return logLine("power: the panel stays on: Mutter cannot switch it off here");
    asleep_.reset();
    try {
        config_->setPanelMode(MutterDisplayConfig::PanelMode::off);
    } catch (const DisplayError& error) {
        logLine(fmt::format("power: the panel stays on ({})", error.what()));
    }
}

bool GnomePanelPower::wake() {
    if (!config_) return false;
    try {
        if (!asleep()) return true;
        asleep_.reset();
        config_->setPanelMode(MutterDisplayConfig::PanelMode::on);
        return true;
    } catch (const DisplayError& error) {
        logLine(fmt::format("power: the panel stays dark ({})", error.what()));
        return false;
    }
}

PowerHold GnomePanelPower::keepAwake(const std::string& appName, const std::string& reason) {
    if (!bus_) return {};
    try {
        const auto cookie =
            bus_->call(sessionManager, "Inhibit", {appName, noWindow, reason, inhibitIdle}).readUnsigned();
        return PowerHold(std::make_shared<IdleInhibition>(bus_, cookie));
    } catch (const BusError& error) {
        logLine(fmt::format("power: GNOME may blank the panel after its idle delay: no hold from {} ({})",
                            sessionManager.service, error.what()));
        return {};
    }
}

} // namespace lumivar::platform
