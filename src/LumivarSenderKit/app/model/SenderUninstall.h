#pragma once

#include "LumivarCore/services/install/Uninstaller.h"
#include "LumivarSenderKit/app/model/SessionKeeper.h"
#include "LumivarSenderKit/app/model/Upkeep.h"

namespace lumivar::sender {

/// What the confirmation adds to the core's list of what goes, and what it says stays.
struct UninstallNotes {
    std::optional<std::string> adds;
    std::optional<std::string> keeps;

    bool operator==(const UninstallNotes&) const = default;
};

/// Pure. `driver` is the name of the carried microphone driver while it is installed.
UninstallNotes uninstallNotes(bool cameraCarried, const std::optional<std::string>& driver, bool outsideDriver);

/// Removes from this computer what the computer role installed, and then ends the app. A running session ends first,
/// and every piece after it is removed once the one before has answered; none stops at a problem, which is told at the
/// end. Main queue.
class SenderUninstall {
public:
    SenderUninstall(ModelContext& context, SessionKeeper& keeper, const Upkeep& upkeep);

    /// Asks first, and returns once the session has been told to close. Once confirmed, it does nothing more.
    void run();

private:
    Uninstaller uninstaller() const;
    void removeCamera();
    void removeDriver(std::optional<std::string> camera);
    void finish(const std::optional<std::string>& camera, const std::optional<std::string>& driver);

    ModelContext& context_;
    SessionKeeper& keeper_;
    const Upkeep& upkeep_;
    bool confirmed_ = false;
    /// Fixed before the confirmation.
    bool cameraCarried_ = false;
    std::optional<std::string> driver_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
