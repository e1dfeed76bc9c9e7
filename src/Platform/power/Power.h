#pragma once

#include "Base/Signal.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace lumivar::platform {

/// Keeps the system from doing something for as long as it is held. Empty when the system refused. Main queue.
class [[nodiscard]] PowerHold {
public:
    PowerHold() = default;
    explicit PowerHold(std::shared_ptr<void> claim) : claim_(std::move(claim)) {}
    PowerHold(PowerHold&&) noexcept = default;
    PowerHold& operator=(PowerHold&&) noexcept = default;

    explicit operator bool() const { return claim_ != nullptr; }
    void release() { claim_.reset(); }

private:
    std::shared_ptr<void> claim_;
};

/// Sleep, shut-down, lid, panel power and screen lock of this computer. A `reason` may be shown to the user by the
/// system. Main queue.
class Power {
public:
    enum class Permission { allowed, needsAuthorization, refused };

    virtual ~Power() = default;

    /// No sleep for idleness; the panels may still go dark, and the user may still ask for sleep.
    virtual PowerHold keepSystemAwake(const std::string& reason) = 0;
    /// The same, and the panels stay lit.
    virtual PowerHold keepDisplayAwake(const std::string& reason) = 0;
    /// Closing the lid does not put the computer to sleep.
    virtual PowerHold holdLidSwitch(const std::string& reason) = 0;
    /// A sleep waits after `willSleep` until this is released, or the system loses patience after some seconds.
    virtual PowerHold delaySleep(const std::string& reason) = 0;

    /// Both answer whether the system took the request, and never ask the user for a password.
    virtual bool sleep() = 0;
    virtual bool shutDown() = 0;
    virtual Permission shutDownPermission() = 0;
    /// Lets the system ask the user whether this app may shut the computer down, and answers what was decided. It
    /// blocks while the question is shown, so it is the one call that runs on another queue.
    virtual Permission askShutDownPermission() { return Permission::needsAuthorization; }
    /// The system is on its way to switching off; a restart does not count.
    virtual bool isShuttingDown() = 0;

    /// False for a computer without a lid.
    virtual bool lidClosed() = 0;
    virtual bool screenLocked() = 0;
    /// Which parts of the system are up after a wake (0x2 graphics, 0x4 audio); absent where the system does not say.
    virtual std::optional<std::uint32_t> wakeCapabilities() = 0;
    static constexpr bool isDarkWake(std::optional<std::uint32_t> capabilities) {
        constexpr std::uint32_t graphicsAndAudio = 0x2 | 0x4;
        return capabilities && (*capabilities & graphicsAndAudio) != graphicsAndAudio;
    }

    /// All panels sleep and wake together. Panels whose power cannot be controlled count as awake.
    virtual bool displaysAsleep() = 0;
    virtual void sleepDisplays() = 0;
    /// Lights the panels and restarts the idle time. Answers 0, or the error number of a refusal.
    virtual int declareUserActivity(const std::string& reason) = 0;

    const Signal<>& willSleep() const { return willSleep_; }
    const Signal<>& didWake() const { return didWake_; }
    const Signal<bool>& displaysAsleepChanged() const { return displaysAsleepChanged_; }
    const Signal<bool>& screenLockedChanged() const { return screenLockedChanged_; }

protected:
    Signal<> willSleep_;
    Signal<> didWake_;
    Signal<bool> displaysAsleepChanged_;
    Signal<bool> screenLockedChanged_;
};

} // namespace lumivar::platform
