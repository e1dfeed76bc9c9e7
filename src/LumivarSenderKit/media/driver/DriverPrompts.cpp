/*
 * Builds the texts that MicrophoneSetup shows before it changes the sound system and after a job,
 * a download or a removal has failed. The confirmation joins a title, an explanation and a button
 * label, chosen from the caller's flags, so title and button must agree on which case wins.
 * L10n::t takes the English text first and the Korean second; the functions keep no state of their
 * own.
 */
#include "LumivarSenderKit/media/driver/DriverPrompts.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"

namespace lumivar::sender::DriverPrompts {
namespace {

std::string message(bool carried, bool notLoaded, bool update, const std::string& name) {
    // An update outranks a driver that is not loaded, as it does in button, so with both flags set
    // the title and the button both say update. MicrophoneSetup::read sets `update` for a carried
    // driver alone.
    if (carried && update) return L10n::t("Update " + name + "?", name + "을(를) 업데이트할까요?");
    if (notLoaded) return L10n::t("Restart this Mac's sound system?", "이 Mac의 사운드 시스템을 다시 시작할까요?");
    if (carried) return L10n::t("Install " + name + "?", name + "을(를) 설치할까요?");
    // This is the outside driver, whose name is fixed, so one Korean particle will do; a carried
    // driver's name comes from its bundle and gets both forms.
    return L10n::t("Install " + name + "?", name + "를 설치할까요?");
}

std::string informative(bool carried, const std::string& name) {
    if (!carried)
        return L10n::t("BlackHole 2ch (free, by Existential Audio) carries the iMac's microphone to apps on this Mac. "
                       "polkit asks for your password once. Sound on this Mac stops for a few seconds: not during a "
                       "call.",
                       "BlackHole 2ch(Existential Audio의 무료 드라이버)가 iMac의 마이크를 이 Mac의 앱으로 "
                       "전달합니다. polkit이 암호를 한 번 묻습니다. 이 Mac의 소리가 몇 초 동안 멈추므로 통화 중에는 "
                       "하지 마세요.");
    const std::string& product = Product::name();
    return L10n::t(name + " comes with " + product +
                       " and carries the iMac's microphone to apps on this Mac. polkit asks for your password once to "
                       "put it in place. Sound on this Mac stops for a few seconds: not during a call.",
                   name + "은(는) " + product +
                       "에 포함되어 있으며 iMac의 마이크를 이 Mac의 앱으로 전달합니다. 설치하려면 polkit이 암호를 한 "
                       "번 묻습니다. 이 Mac의 소리가 몇 초 동안 멈추므로 통화 중에는 하지 마세요.");
}

std::string button(bool update, bool notLoaded) {
    if (update) return L10n::t("Update", "업데이트");
    if (notLoaded) return L10n::t("Restart", "다시 시작");
    return L10n::t("Install", "설치");
}

} // namespace

Alert confirmation(bool carried, bool notLoaded, bool update, const std::string& name) {
    return {.message = message(carried, notLoaded, update, name),
            .informative = informative(carried, name),
            .buttons = {button(update, notLoaded), L10n::t("Cancel", "취소")}};
}

std::string jobFailed(const std::string& action, const std::string& errors) {
    // The action is an English phrase such as "install" and a name, so the Korean text leaves it
    // out.
    return L10n::t("Could not " + action + ": " + errors, "작업을 끝내지 못했습니다: " + errors);
}

std::string downloadFailed(const std::string& description) {
    return L10n::t("The download did not work (" + description +
                       "). Install BlackHole 2ch from its page, which opened, then come back here.",
                   "다운로드하지 못했습니다(" + description +
                       "). 열린 페이지에서 BlackHole 2ch를 설치한 뒤 다시 오세요.");
}

std::string removeByHand(const std::string& name, const std::string& file, const std::string& folder) {
    return L10n::t(name + ": remove " + file + " from " + folder + " as an administrator (sudo rm -r)",
                   name + ": 관리자 권한으로(sudo rm -r) " + folder + "의 " + file + "을(를) 제거하세요");
}

} // namespace lumivar::sender::DriverPrompts
