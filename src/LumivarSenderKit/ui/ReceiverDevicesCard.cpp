/*
 * Builds a card with three switches for the receiver's input devices, microphone and camera, and
 * puts under a switched-on feature what still keeps it from working. The two status functions turn
 * a driver situation or a camera state into plain data, a text and perhaps a button title, without
 * touching the model. The card function reads settings, checklist and driver, asks them for that
 * data, and adds the behaviour: the microphone's button runs its setup, the camera's opens the
 * system settings. Content grows by appending, so the order of the statements is the order on
 * screen.
 */
#include "LumivarSenderKit/ui/ReceiverDevicesCard.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/views/Cards.h"

#include <algorithm>

namespace lumivar::sender::ui {
namespace {

using L10n::t;
using State = MicrophoneSetup::State;
using Step = MicrophoneSetup::Step::Kind;
using Camera = CameraExtension::State::Kind;
using Item = SetupChecklist::Item;

/// A feature whose row the last reading did not have, or had as done, lacks nothing.
bool lacks(const SetupChecklist& setup, Item item) {
    return std::ranges::any_of(*setup.rows(), [item](const auto& row) { return row.item == item && !row.done; });
}

// Gives two views in either case: the note, then the button or an empty view in its place. The
// button needs both a title and something to run, so an empty action drops it even when the status
// names one.
Views statusLines(const DeviceStatus& status, const Action& action) {
    return {note(status.text), status.action && action ? linkButton(*status.action, action) : View()};
}

} // namespace

// Picks one message: the setup's step decides first, and the driver's state counts only while that
// step is idle. If a download fails while the driver is missing, the line shows the failure with
// "Try Again", not the offer to install.
std::optional<DeviceStatus> microphoneStatus(const DriverSituation& microphone) {
    if (microphone.settled()) return std::nullopt;
    const std::string product = Product::name();
    const std::string name = microphone.name();
    // What the setup is doing comes before where the driver stands, which changes under it.
    switch (microphone.step.kind) {
    // Work under way has no button title, so nothing invites a second start.
    case Step::downloading: return DeviceStatus{t("Downloading " + name + "…", name + "를 내려받는 중…"), {}};
    case Step::installing:
        return DeviceStatus{
            t("Installing " + name + ": polkit asks for your password", name + " 설치 중: polkit이 암호를 묻습니다"),
            {}};
    // The failure text comes from the setup as it is, so it reads the same in both languages.
    case Step::failed: return DeviceStatus{microphone.step.failure, t("Try Again", "다시 시도")};
    // An idle setup has nothing to tell, so control goes on to the driver's state.
    case Step::idle: break;
    }
    switch (microphone.state) {
    case State::notLoaded:
        return DeviceStatus{t(name + " is installed but not loaded yet: this Mac's sound system restarts to load it",
                              name + "이(가) 설치됐지만 아직 불러오지 않았습니다. 불러오려면 이 Mac의 사운드 시스템을 "
                                     "다시 시작합니다"),
                            t("Restart Sound…", "사운드 다시 시작…")};
    case State::missing:
        if (microphone.carried)
            return DeviceStatus{t("The microphone needs " + name + ", which comes with " + product,
                                  "마이크를 쓰려면 " + product + "에 들어 있는 " + name + "이(가) 필요합니다"),
                                t("Install " + name + "…", name + " 설치…")};
        return DeviceStatus{t("The microphone needs BlackHole 2ch (free, by Existential Audio)",
                              "마이크를 쓰려면 BlackHole 2ch(Existential Audio의 무료 드라이버)가 필요합니다"),
                            t("Install BlackHole…", "BlackHole 설치…")};
    case State::ready:
        // A ready and current driver has left through the settled check at the top, so ready means
        // here that a newer driver can be installed.
        return DeviceStatus{t("This version of " + product + " has a newer " + name +
                                  ". Installing it stops sound on this Mac for a few seconds.",
                              "이 버전의 " + product + "에 더 새로운 " + name +
                                  "이(가) 있습니다. 설치하는 동안 이 Mac의 소리가 몇 초간 멈춥니다."),
                            t("Update…", "업데이트…")};
    }
    // The cases of the second switch all return, so only a state without a case there gets this
    // far, and it shows no line.
    return std::nullopt;
}

// Always gives a status, unlike the microphone's function, because the card asks only when the
// checklist found no camera. For the same reason `active` is worded as not installed here.
DeviceStatus cameraStatus(const CameraExtension::State& camera) {
    const std::string name = Product::cameraName();
    const std::string product = Product::name();
    switch (camera.kind) {
    case Camera::notCarried:
    case Camera::notRequested:
    case Camera::active:
        return {t(name + " is not installed on this Mac", name + "이(가) 이 Mac에 설치되어 있지 않습니다"), {}};
    case Camera::needsApplications:
        return {t("Move " + product + " to ~/.local/opt: it adds its camera only from there",
                  product + "을(를) ~/.local/opt로 옮기세요. 그곳에 있을 때만 카메라를 추가합니다"),
                {}};
    case Camera::activating:
    case Camera::activeAfterRestart:
        // The camera's service is copied and started at once; no restart of this computer has any part in it.
        return {t(name + " is being added", name + "을(를) 추가하는 중입니다"), {}};
    case Camera::needsApproval:
        // The one camera state with a button title; the card turns it into a link to the settings
        // page for login items.
        return {t("Allow " + name + ": System Settings → General → Login Items & Extensions → Camera Extensions",
                  name + "을(를) 허용하세요: 시스템 설정 → 일반 → 로그인 항목 및 확장 프로그램 → 카메라 확장 프로그램"),
                t("Open System Settings", "시스템 설정 열기")};
    case Camera::failed:
        return {t(name + " was not added: " + camera.failure, name + "을(를) 추가하지 못했습니다: " + camera.failure),
                {}};
    }
    // A kind without a case gives an empty text and no button.
    return {};
}

View receiverDevicesCard(AppModel& model) {
    SenderSettings& settings = model.settings();
    const std::string receiver = model.receiverName();
    const std::string product = Product::name();
    const SetupChecklist& setup = model.setup;
    // May be null. The pointer is copied into the button's action below, so the setup must live
    // for as long as that action can run.
    MicrophoneSetup* const driver = model.environment().microphone;
    const DriverSituation microphone = DriverSituation::of(driver);
    const auto& devices = *setup.devices();

    Views content{
        switchRow(t("Keyboard and mouse of " + receiver, receiver + "의 키보드와 마우스"), bind(settings.forwardInput))
            .help(t("The keyboard and mouse attached to " + receiver +
                        " work this Mac while connected, as a monitor's "
                        "would. Needs Xorg with the XTEST extension, or GNOME. A change starts the session again",
                    "연결된 동안 " + receiver +
                        "에 연결된 키보드와 마우스로 모니터처럼 이 Mac을 조작합니다. XTEST 확장이 있는 Xorg 또는 "
                        "GNOME이 필요합니다. 바꾸면 세션을 다시 시작합니다")),
    };
    // Shown only while the switch is on: with forwarding off, the missing support holds nothing
    // back.
    if (*settings.forwardInput && lacks(setup, Item::accessibility))
        content.push_back(
            note(t("Needs Xorg with the XTEST extension, or GNOME's remote desktop, which this desktop lacks",
                   "XTEST 확장이 있는 Xorg 또는 GNOME의 원격 데스크톱이 필요한데 이 데스크톱에는 없습니다")));

    content.push_back(
        switchRow(t("Microphone of " + receiver, receiver + "의 마이크"), bind(settings.forwardMicrophone))
            .help(t(receiver + "'s microphone is this Mac's input while connected, through " + microphone.device +
                        ", and is on only while an app here records. A change starts the session again",
                    "연결된 동안 " + receiver + "의 마이크가 " + microphone.device +
                        "을(를) 거쳐 이 Mac의 입력이 되며, 이 Mac의 앱이 녹음할 때만 켜집니다. 바꾸면 세션을 다시 "
                        "시작합니다")));
    if (const auto status = microphoneStatus(microphone); status && *settings.forwardMicrophone) {
        // The setup reads the driver afresh before it acts, and does nothing while a download or a job runs.
        const Action run = driver ? Action([driver] { driver->run(); }) : Action();
        std::ranges::move(statusLines(*status, run), std::back_inserter(content));
    }

    content.push_back(switchRow(t("Camera of " + receiver, receiver + "의 카메라"), bind(settings.forwardCamera))
                          .help(t(receiver + "'s camera shows in " + Product::cameraName() +
                                      " while an app here uses it. A change starts the session again",
                                  "이 Mac의 앱이 " + Product::cameraName() + "을(를) 쓰는 동안 " + receiver +
                                      "의 카메라가 보입니다. 바꾸면 세션을 다시 시작합니다")));
    // Two sources meet here: whether the camera is installed comes from the checklist's reading,
    // and the reason why not from the extension's current state. Without a reading there is no
    // line at all, since its absence proves nothing.
    if (*settings.forwardCamera && devices && !devices->cameraInstalled) {
        const DeviceStatus status = cameraStatus(*CameraExtension::shared().state());
        content.push_back(note(status.text));
        if (status.action) content.push_back(settingsLink(*status.action, SystemSettings::Page::loginItems));
    }
    return card(t("Keyboard, microphone and camera", "키보드, 마이크, 카메라"), std::move(content));
}

} // namespace lumivar::sender::ui
