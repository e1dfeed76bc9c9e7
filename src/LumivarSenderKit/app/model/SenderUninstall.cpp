/*
 * Runs the uninstallation as a chain on the main queue: run asks and closes the session, then
 * removeCamera, removeDriver and finish each start from the answer of the step before. Problems
 * travel along the chain as optional texts, empty for success or a step left out, and finish
 * gathers them. What is installed is looked up once in run, so the steps go by what the
 * confirmation was told. The data and the app itself go last, followed by the report and the quit.
 */
#include "LumivarSenderKit/app/model/SenderUninstall.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarSenderKit/common/SenderLog.h"

#include <fmt/format.h>

namespace lumivar::sender {
namespace {

using L10n::t;

// Gives none rather than an empty text, so that a caller can tell that there is nothing to say.
std::optional<std::string> joined(const std::vector<std::string>& sentences) {
    if (sentences.empty()) return std::nullopt;
    return fmt::format("{}", fmt::join(sentences, " "));
}

std::string cameraProblem(const std::string& reason) {
    const std::string folder = "~/.local/share/" + Product::idPrefix() + "/SystemExtensions";
    return t("the camera (" + reason + "): remove the folder " + folder,
             "카메라 (" + reason + "): " + folder + " 폴더를 제거하세요");
}

} // namespace

// With a camera, no driver and an outside driver, adds is the camera sentence alone and keeps is
// set. With none of the three, both are empty.
UninstallNotes uninstallNotes(bool cameraCarried, const std::optional<std::string>& driver, bool outsideDriver) {
    std::vector<std::string> adds;
    if (cameraCarried) adds.push_back(t("Its camera goes too.", "카메라도 함께 제거됩니다."));
    if (driver)
        adds.push_back(t(*driver + " goes too: polkit asks for an administrator's password, and sound on this Mac "
                                   "stops for a few seconds.",
                         *driver + "도 함께 제거됩니다. polkit이 관리자 암호를 묻고, 이 Mac의 소리가 몇 초 동안 "
                                   "멈춥니다."));
    // The outside driver is never ours to remove.
    std::optional<std::string> keeps;
    if (outsideDriver)
        keeps = t("BlackHole 2ch stays: other apps may use it. To remove it, use the uninstaller from Existential "
                  "Audio.",
                  "BlackHole 2ch는 남습니다. 다른 앱이 쓸 수 있습니다. 제거하려면 Existential Audio의 제거 프로그램을 "
                  "쓰세요.");
    return {joined(adds), keeps};
}

SenderUninstall::SenderUninstall(ModelContext& context, SessionKeeper& keeper, const Upkeep& upkeep)
    : context_(context), keeper_(keeper), upkeep_(upkeep) {}

// Built anew for the confirmation and again for the removal, each time from the current settings.
Uninstaller SenderUninstall::uninstaller() const {
    std::vector<std::string> services{Product::senderPairingService()};
    if (Product::unified()) services.push_back(Product::receiverPairingService());
    // A log path chosen in the settings is the user's file.
    return {Product::name(),
            Product::senderID(),
            context_.settings.launchAgent(),
            std::move(services),
            {SenderSettings::defaultLogPath(upkeep_.installation.folders)},
            upkeep_.installation};
}

void SenderUninstall::run() {
    // A second call during the removal would start a second chain. A refused confirmation leaves
    // the flag down, so the user can ask again, and the pieces are then looked up anew.
    if (confirmed_) return;
    cameraCarried_ = upkeep_.carriesCamera && upkeep_.carriesCamera();
    driver_ = upkeep_.installedDriver ? upkeep_.installedDriver() : std::nullopt;
    const UninstallNotes notes =
        uninstallNotes(cameraCarried_, driver_, upkeep_.outsideDriverPresent && upkeep_.outsideDriverPresent());
    if (!uninstaller().confirm(notes.adds, notes.keeps)) return;
    confirmed_ = true;
    senderLog("uninstall: confirmed");

    // The receiver is asked for nothing, and no session follows this one.
    keeper_.closeForQuit(/*powerReceiver=*/false,
                         lifetime_.guard([this] { context_.main.post(lifetime_.guard([this] { removeCamera(); })); }));
}

void SenderUninstall::removeCamera() {
    const RemovalDone next =
        lifetime_.guard([this](std::optional<std::string> reason) { removeDriver(std::move(reason)); });
    // A step with nothing to remove answers with no problem straight away, so the chain goes on.
    if (!cameraCarried_ || !upkeep_.removeCamera) return next(std::nullopt);
    upkeep_.removeCamera(next);
}

void SenderUninstall::removeDriver(std::optional<std::string> camera) {
    // The camera's answer is kept in this callback until finish needs both.
    const RemovalDone next = lifetime_.guard(
        [this, camera = std::move(camera)](std::optional<std::string> driver) { finish(camera, driver); });
    if (!driver_ || !upkeep_.removeDriver) return next(std::nullopt);
    // The default input comes back to this computer before the device that it may be goes.
    if (upkeep_.giveBackInput) upkeep_.giveBackInput();
    upkeep_.removeDriver(next);
}

void SenderUninstall::finish(const std::optional<std::string>& camera, const std::optional<std::string>& driver) {
    // Repeated here because the driver step returns before its own call when there is no driver to
    // remove.
    if (upkeep_.giveBackInput) upkeep_.giveBackInput();
    Uninstaller::Problems problems;
    if (camera) problems.push_back(cameraProblem(*camera));
    if (driver) problems.push_back(*driver);

    const Uninstaller uninstaller = this->uninstaller();
    // The data goes before the app is moved to the trash, and a problem with one does not keep the
    // other from being tried.
    std::ranges::move(uninstaller.removeData(upkeep_.keychain), std::back_inserter(problems));
    if (auto problem = uninstaller.trashApp()) problems.push_back(std::move(*problem));
    senderLog(problems.empty() ? "uninstall: done"
                               : fmt::format("uninstall: done; left: {}", fmt::join(problems, ", ")));
    uninstaller.finish(problems);
    if (upkeep_.quit) upkeep_.quit();
}

} // namespace lumivar::sender
