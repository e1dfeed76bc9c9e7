/*
 * Turns the setup checklist into a card: a row for each item, and under an unfinished one an
 * explanation with the buttons that help. The work is split in two, so that wording and choice of
 * action do not depend on the views. `setupHelp` maps an item and a `SetupSituation` to text and
 * `SetupAction` values, and `actionButton` then turns each action into a control wired to the
 * model's environment. An action whose means the environment lacks yields an empty `View`. The
 * switches over enumerations list their cases without a default, so a compiler can warn when a new
 * value is not handled.
 */
#include "LumivarSenderKit/ui/SetupCard.h"

#include "Base/Log.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/install/AppRelaunch.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "Platform/bundle/Bundle.h"

#include <system_error>

namespace lumivar::sender::ui {
namespace {

using L10n::t;
using Item = SetupChecklist::Item;
using State = MicrophoneSetup::State;
using Step = MicrophoneSetup::Step::Kind;
using Camera = CameraExtension::State::Kind;

// Chooses the text in two stages: a step under way or failed decides first, and only an idle setup
// is described by the driver's state. With the driver missing and a download running, the row says
// "Downloading" and offers no button, so a second run cannot be started from it.
SetupHelp microphoneHelp(const SetupSituation& situation) {
    const std::string name = Product::name();
    const DriverSituation& driver = situation.microphone;
    // Nothing here could install it, so no button would do anything.
    const auto action = [&](std::string text) {
        // Pairs a text with the driver button, or with no button when `installsMicrophone` is
        // false. The text is shown either way. The lambda captures by reference and must not leave
        // this function.
        return SetupHelp{std::move(text), situation.installsMicrophone ? std::vector{SetupAction::microphoneDriver}
                                                                       : std::vector<SetupAction>{}};
    };
    // What the setup is doing comes before where the driver stands, which changes under it.
    switch (driver.step.kind) {
    case Step::downloading: return {t("Downloading " + driver.name() + "…", driver.name() + "를 내려받는 중…"), {}};
    case Step::installing:
        return {t("Installing: polkit asks for your password", "설치하는 중: polkit이 암호를 묻습니다"), {}};
    // Shows the setup's own failure message. The button stays, and `setupDriverButton` titles it
    // "Try Again" for this step whatever the driver's state.
    case Step::failed: return action(driver.step.failure);
    case Step::idle: break;
    }
    switch (driver.state) {
    case State::notLoaded:
        return action(t("Installed but not loaded yet: this Mac's sound system restarts to load it",
                        "설치했지만 아직 불러오지 않았습니다. 불러오려면 이 Mac의 사운드 시스템을 다시 시작합니다"));
    case State::missing:
        // Tells a driver that has to be fetched from one that comes with the app, since the two
        // have different sources. The action is the same for both.
        if (!driver.carried)
            return action(t("Free, by Existential Audio; installed from here with your password",
                            "Existential Audio의 무료 드라이버로, 여기서 암호를 입력해 설치합니다"));
        return action(t("Comes with " + name + "; installed from here with your password",
                        name + "에 들어 있으며, 여기서 암호를 입력해 설치합니다"));
    // Help is built only for rows that are not done, so a ready driver gets here when it works but
    // a newer one is at hand. That matches the "Update…" title from `setupDriverButton`.
    case State::ready:
        return action(
            t("This version of " + name + " has a newer one. Installing it stops sound on this Mac for a few seconds.",
              "이 버전의 " + name +
                  "에 더 새로운 드라이버가 있습니다. 설치하는 동안 이 Mac의 소리가 몇 초간 "
                  "멈춥니다."));
    }
    return {};
}

// Maps each camera state to one text and at most one action. States that the user cannot move on
// with a button here, such as `needsApplications` and `activating`, return an empty list of
// actions.
SetupHelp cameraHelp(const CameraExtension::State& camera) {
    const std::string name = Product::name();
    switch (camera.kind) {
    case Camera::notCarried:
    case Camera::notRequested:
    case Camera::active:
        return {t("Shows the receiver's camera to apps on this Mac", "수신기의 카메라를 이 Mac의 앱에 보여 줍니다"),
                {SetupAction::addCamera}};
    case Camera::needsApplications:
        return {t("Added only for " + name + " in ~/.local/opt", "~/.local/opt에 있는 " + name + "에만 추가됩니다"),
                {}};
    case Camera::activating:
    case Camera::activeAfterRestart:
        // The camera's service is copied and started at once; no restart of this computer has any part in it.
        return {t("Being added", "추가하는 중입니다"), {}};
    case Camera::needsApproval:
        return {t("Allow it: System Settings → General → Login Items & Extensions → Camera Extensions",
                  "허용하세요: 시스템 설정 → 일반 → 로그인 항목 및 확장 프로그램 → 카메라 확장 프로그램"),
                {SetupAction::openCameraApproval}};
    // The message comes from the camera's state itself. `retryCamera` starts the same activation
    // as `addCamera`; only the label differs.
    case Camera::failed: return {camera.failure, {SetupAction::retryCamera}};
    }
    return {};
}

// Makes the control for one action. Callbacks copy what they need, such as `relaunch`, because
// they run after this function's references are gone.
View actionButton(SetupAction action, AppModel& model, const Action& relaunch) {
    switch (action) {
    case SetupAction::reopen:
        return linkButton(t("Reopen " + Product::name(), Product::name() + " 다시 열기"), [relaunch] {
            try {
                // The reopening has to be arranged before `relaunch` ends the app. If arranging it
                // throws, `relaunch` is skipped and the running copy stays open, with the error in
                // the log, instead of quitting with nothing to start it again.
                AppRelaunch::openWhenThisEnds(platform::Bundle::main().path());
                relaunch();
            } catch (const std::system_error& error) {
                logLine(std::string("setup: the app cannot be reopened: ") + error.what());
            }
        });
    case SetupAction::openLocalNetwork: return settingsLink(SystemSettings::Page::network);
    case SetupAction::openMicrophone: return settingsLink(SystemSettings::Page::microphone);
    case SetupAction::openCameraApproval: return settingsLink(SystemSettings::Page::loginItems);
    case SetupAction::addCamera:
    case SetupAction::retryCamera: {
        // May be empty, in which case the row keeps its text but gets no button.
        const auto& activate = model.environment().activateCamera;
        const std::string label = action == SetupAction::addCamera ? t("Add…", "추가…") : t("Try Again", "다시 시도");
        return activate ? linkButton(label, activate) : View();
    }
    case SetupAction::microphoneDriver: {
        // The setup reads the driver afresh before it acts, and does nothing while a download or a job runs.
        MicrophoneSetup* const setup = model.environment().microphone;
        return setup ? linkButton(setupDriverButton(DriverSituation::of(setup)), [setup] { setup->run(); }) : View();
    }
    }
    return View();
}

// Builds one row from the item's title, its done mark and, while it is not done, its help. The
// driver and camera states are read at this moment, so the title, text and buttons of a row
// describe the same situation.
View rowOf(const SetupChecklist::Row& row, AppModel& model, const Action& relaunch) {
    SenderSettings& settings = model.settings();
    const DriverSituation driver = DriverSituation::of(model.environment().microphone);
    const std::string title = setupTitle(row.item, driver);
    // Open at login is the one item that can be fixed in its heading, so it gets a switch where
    // the others have plain text. The setting is written before `refreshSetup`, so that the
    // checklist is refreshed with the new value in place.
    const View heading = row.item == Item::openAtLogin ? switchRow(title, {settings.launchAtLogin(),
                                                                           [&model, &settings](bool on) {
                                                                               settings.setLaunchAtLogin(on);
                                                                               model.refreshSetup();
                                                                           }})
                                                       : text(title, styles::label);
    Views details;
    if (!row.done) {
        const SetupHelp help = setupHelp(row.item, {.microphone = driver,
                                                    .installsMicrophone = model.environment().microphone != nullptr,
                                                    .camera = *CameraExtension::shared().state()});
        details.push_back(note(help.text));
        Views buttons;
        for (const SetupAction action : help.actions)
            buttons.push_back(actionButton(action, model, relaunch));
        // Help without actions, such as that for accessibility, adds no empty line of buttons.
        if (!buttons.empty()) details.push_back(line(12, std::move(buttons)));
    }
    // The key is the item's stored text and not its title, which varies with the language and, for
    // the microphone, with the device's name.
    return checklistRow(row.done, row.required, heading, std::move(details))
        .key(std::string(SetupChecklist::storedText(row.item)));
}

} // namespace

// The driver's situation matters only for the microphone item, whose title names the device.
std::string setupTitle(Item item, const DriverSituation& microphone) {
    switch (item) {
    case Item::screenRecording: return t("Screen Recording", "화면 기록");
    case Item::localNetwork: return t("Local Network", "로컬 네트워크");
    case Item::accessibility:
        return t("Accessibility, for the iMac's keyboard and mouse", "손쉬운 사용 (iMac의 키보드와 마우스용)");
    case Item::microphone:
        return t(microphone.device + ", for the iMac's microphone", microphone.device + " (iMac의 마이크용)");
    case Item::microphoneAccess: return t("Microphone, for the iMac's microphone", "마이크 (iMac의 마이크용)");
    case Item::camera: return Product::cameraName();
    case Item::openAtLogin: return t("Open at login", "로그인 시 열기");
    }
    return {};
}

// A failed step outranks the state: a failed install of a missing driver reads "Try Again", not
// "Install…". Downloading and installing need no title of their own, as `microphoneHelp` offers no
// button during them.
std::string setupDriverButton(const DriverSituation& microphone) {
    if (microphone.step.kind == Step::failed) return t("Try Again", "다시 시도");
    switch (microphone.state) {
    case State::notLoaded: return t("Restart Sound…", "사운드 다시 시작…");
    case State::ready: return t("Update…", "업데이트…");
    case State::missing: return t("Install…", "설치…");
    }
    return {};
}

// Most items have fixed help; only the microphone and the camera look at `situation`. An empty
// list of actions means that the row has text alone.
SetupHelp setupHelp(Item item, const SetupSituation& situation) {
    const std::string name = Product::name();
    switch (item) {
    case Item::screenRecording:
        return {t("Shows this Mac's picture on the receiver. It takes Xorg with the DAMAGE and MIT-SHM extensions, or "
                  "GNOME's screen cast, which this desktop lacks: reopen " +
                      name + " on one that has either, since a running copy does not see the change.",
                  "이 Mac의 화면을 수신기에 보여 줍니다. DAMAGE와 MIT-SHM 확장이 있는 Xorg 또는 GNOME의 화면 캐스트가 "
                  "필요한데 이 데스크톱에는 없습니다. 실행 중인 앱은 바뀐 환경을 알아채지 못하므로, 그것이 있는 "
                  "데스크톱에서 " +
                      name + "을(를) 다시 여세요."),
                // Nothing on this desktop grants capture: its privacy page governs neither Xorg's extensions nor
                // Mutter's interfaces, so the only way on is another desktop.
                {SetupAction::reopen}};
    case Item::localNetwork: return {localNetworkHelp(), {SetupAction::openLocalNetwork}};
    case Item::accessibility:
        return {t("Lets the receiver's keyboard and mouse work this Mac. It takes Xorg with the XTEST extension, or "
                  "GNOME's remote desktop, which this desktop lacks.",
                  "수신기의 키보드와 마우스로 이 Mac을 조작합니다. XTEST 확장이 있는 Xorg 또는 GNOME의 원격 "
                  "데스크톱이 필요한데 이 데스크톱에는 없습니다."),
                {}};
    case Item::microphone: return microphoneHelp(situation);
    case Item::microphoneAccess:
        // The sound server offers no input to record, which its settings mend; nobody is asked here.
        return {t("Lets apps on this Mac hear the iMac's microphone. The sound server offers no input to record: "
                  "choose one in the sound settings.",
                  "이 Mac의 앱이 iMac의 마이크를 들을 수 있게 합니다. 사운드 서버에 녹음할 입력이 없습니다. 사운드 "
                  "설정에서 입력을 고르세요."),
                {SetupAction::openMicrophone}};
    case Item::camera: return cameraHelp(situation.camera);
    // No action is listed because the row's heading is already the switch.
    case Item::openAtLogin:
        return {t("Like a monitor: there whenever this Mac is on, and started again after a crash",
                  "모니터처럼 이 Mac이 켜져 있으면 늘 동작하고, 충돌 후 다시 시작됩니다"),
                {}};
    }
    return {};
}

/// Nobody asks here: what keeps the app off the local network is a rule of this computer's, which the user mends.
std::string localNetworkHelp() {
    // Both places in the text are filled by the same argument, as `%1$@` refers to the first one
    // by position.
    return L10n::s("A firewall, a security module or a sandbox keeps %1$@ off the local network. Let it reach the "
                   "local network, then reopen %1$@.",
                   Product::name());
}

// Without `always`, a missing optional item does not bring up the card by itself. Once the card is
// shown, it lists every row, finished ones included.
View setupCard(AppModel& model, bool always, const Action& relaunch) {
    const SetupChecklist& setup = model.setup;
    if (!always && !setup.missingRequired()) return View();
    Views rows;
    for (const SetupChecklist::Row& row : *setup.rows())
        rows.push_back(rowOf(row, model, relaunch));
    return card(t("Setup", "설정 준비"), std::move(rows));
}

} // namespace lumivar::sender::ui
