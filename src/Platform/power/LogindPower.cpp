#include "Platform/power/LogindPower.h"

#include "Base/Log.h"
#include "Platform/posix/Process.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace lumivar::platform {
namespace {

constexpr const char* logind = "org.freedesktop.login1";
constexpr BusObject manager{logind, "/org/freedesktop/login1", "org.freedesktop.login1.Manager"};
/// For a user service, which belongs to no session, logind reads "auto" as the user's graphical one.
constexpr BusObject ownSession{logind, "/org/freedesktop/login1/session/auto", "org.freedesktop.login1.Session"};
constexpr BusObject anyProperties{logind, nullptr, "org.freedesktop.DBus.Properties"};
constexpr BusObject powerOffTarget{"org.freedesktop.systemd1", "/org/freedesktop/systemd1/unit/poweroff_2etarget",
                                   "org.freedesktop.systemd1.Unit"};
constexpr BusObject upower{"org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.UPower"};
constexpr BusObject screenSaver{"org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                "org.freedesktop.ScreenSaver"};

/// The X server announces no change of the panels' power; Mutter's is asked the same way.
constexpr Duration panelPollInterval = 500ms;

/// GNOME and KDE blank and lock by timers of their own, which only this stops.
class ScreenSaverInhibition {
public:
    ScreenSaverInhibition(std::shared_ptr<Bus> bus, const std::string& appName, const std::string& reason)
        : bus_(std::move(bus)), cookie_(bus_->call(screenSaver, "Inhibit", {appName, reason}).readUnsigned()) {}

    ~ScreenSaverInhibition() {
        try {
            bus_->call(screenSaver, "UnInhibit", {cookie_});
        } catch (const BusError&) {
            // The screen saver has gone, and the inhibition with it.
        }
    }

private:
    std::shared_ptr<Bus> bus_;
    std::uint32_t cookie_;
};

/// Empty on a desktop that has no screen saver service, as plain window managers do.
PowerHold inhibitScreenSaver(const std::shared_ptr<Bus>& bus, const std::string& appName, const std::string& reason) {
    try {
        return bus ? PowerHold(std::make_shared<ScreenSaverInhibition>(bus, appName, reason)) : PowerHold();
    } catch (const BusError&) {
        return {};
    }
}

} // namespace

LogindPower::LogindPower(QueueRef queue, std::string appName, std::unique_ptr<PanelPower> panels)
    : queue_(std::move(queue)), appName_(std::move(appName)), panels_(std::move(panels)) {
    connectToLogind();
    try {
        session_ = std::make_shared<Bus>(Bus::Kind::session, queue_);
    } catch (const BusError&) {
        // Then there is no screen saver service to hold off either.
    }
    wasLocked_ = screenLocked();
    wereAsleep_ = panels_->asleep();
    if (panels_->canSleep()) panelWatch_ = queue_->every(panelPollInterval, [this] { checkPanels(); });
}

void LogindPower::connectToLogind() {
    try {
        system_ = std::make_unique<Bus>(Bus::Kind::system, queue_);
        signals_.push_back(system_->onSignal(manager, "PrepareForSleep", [this](BusMessage& signal) {
            (signal.readBool() ? willSleep_ : didWake_).emit();
        }));
        signals_.push_back(system_->onSignal(anyProperties, "PropertiesChanged", [this](BusMessage& signal) {
            if (signal.readString() == ownSession.interface) checkLock();
        }));
        system_->property(manager, "PreparingForSleep");
    } catch (const BusError& error) {
        logLine(fmt::format("power: no sleep, shut-down or lid handling ({}); start systemd-logind", error.what()));
        return;
    }
    try {
        queries_ = std::make_unique<Bus>(Bus::Kind::system);
    } catch (const BusError&) {
        // Then the watched connection answers them.
    }
}

PowerHold LogindPower::inhibit(const char* what, const std::string& reason, const char* mode) {
    if (!system_) return {};
    try {
        auto answer = system_->call(manager, "Inhibit", {std::string(what), appName_, reason, std::string(mode)});
        return PowerHold(std::make_shared<Descriptor>(answer.readDescriptor()));
    } catch (const BusError& error) {
        logLine(fmt::format("power: no hold on {} ({})", what, error.what()));
        return {};
    }
}

PowerHold LogindPower::keepSystemAwake(const std::string& reason) {
    return inhibit("idle", reason, "block");
}

PowerHold LogindPower::keepDisplayAwake(const std::string& reason) {
    std::array holds = {keepSystemAwake(reason), panels_->keepAwake(appName_, reason),
                        inhibitScreenSaver(session_, appName_, reason)};
    if (!holds[0] && !holds[1] && !holds[2]) return {};
    return PowerHold(std::make_shared<decltype(holds)>(std::move(holds)));
}

PowerHold LogindPower::holdLidSwitch(const std::string& reason) {
    return inhibit("handle-lid-switch", reason, "block");
}

PowerHold LogindPower::delaySleep(const std::string& reason) {
    return inhibit("sleep", reason, "delay");
}

bool LogindPower::request(const char* method) {
    if (!system_) return false;
    try {
        constexpr bool mayAskForPassword = false;
        system_->call(manager, method, {mayAskForPassword});
        return true;
    } catch (const BusError& error) {
        logLine(fmt::format("power: {}", error.what()));
        return false;
    }
}

bool LogindPower::sleep() {
    return request("Suspend");
}

bool LogindPower::shutDown() {
    return shutDownPermission() == Permission::allowed && request("PowerOff");
}

Power::Permission LogindPower::shutDownPermission() {
    try {
        const std::string answer = system_ ? system_->call(manager, "CanPowerOff").readString() : "";
        if (answer == "yes") return Permission::allowed;
        if (answer == "challenge") return Permission::needsAuthorization;
    } catch (const BusError&) {
        // A logind that does not answer would not switch off either.
    }
    return Permission::refused;
}

Power::Permission LogindPower::askShutDownPermission() {
    // The system's policy agent asks for the password, if it must; the bus connection belongs to the main queue.
    const Command check{{"pkcheck", "--action-id", "org.freedesktop.login1.power-off", "--process",
                         std::to_string(::getpid()), "--allow-user-interaction"}};
    try {
        switch (runProcess(check).status) {
        case 0: return Permission::allowed;
        case 1: return Permission::refused;
        default: return Permission::needsAuthorization;
        }
    } catch (const std::system_error& error) {
        logLine(fmt::format("power: pkcheck did not start ({}); install polkitd to be asked", error.what()));
        return Permission::needsAuthorization;
    }
}

std::optional<bool> LogindPower::flag(const BusObject& object, const char* name) {
    try {
        Bus* const bus = queries_ ? queries_.get() : system_.get();
        return bus ? std::optional(bus->property(object, name).readBool()) : std::nullopt;
    } catch (const BusError&) {
        return std::nullopt;
    }
}

/// logind announces a restart and a shut-down alike, so this asks which target systemd is heading for.
bool LogindPower::isShuttingDown() {
    if (!system_) return false;
    try {
        auto job = system_->property(powerOffTarget, "Job");
        job.enterStruct();
        return job.readUnsigned() != 0;
    } catch (const BusError&) {
        return false;
    }
}

bool LogindPower::lidClosed() {
    if (const auto closed = flag(manager, "LidClosed")) return *closed;
    return flag(upower, "LidIsClosed").value_or(false);
}

bool LogindPower::screenLocked() {
    return flag(ownSession, "LockedHint").value_or(false);
}

void LogindPower::sleepDisplays() {
    panels_->sleep();
    panelCheck_ = queue_->after(0s, [this] { checkPanels(); });
}

int LogindPower::declareUserActivity(const std::string&) {
    if (!panels_->wake()) return ENODEV;
    panelCheck_ = queue_->after(0s, [this] { checkPanels(); });
    return 0;
}

void LogindPower::checkPanels() {
    const bool asleep = panels_->asleep();
    if (std::exchange(wereAsleep_, asleep) != asleep) displaysAsleepChanged_.emit(asleep);
}

void LogindPower::checkLock() {
    const bool locked = screenLocked();
    if (std::exchange(wasLocked_, locked) != locked) screenLockedChanged_.emit(locked);
}

} // namespace lumivar::platform
