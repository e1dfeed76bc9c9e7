/*
 * Asks the user to confirm a change between the two roles, stores the choice and starts the app
 * again in it. offerSwitch drives the path: it shows the alert that offer builds, hands over to
 * switchTo, and turns a std::runtime_error on the way into a second alert and the answer false.
 * The texts come as English and Korean pairs through L10n::t, and those with the product's name
 * also pass through named.
 */
#include "LumivarCore/services/install/RoleSwitch.h"

#include "Base/Log.h"
#include "LumivarCore/services/L10n.h"

#include <fmt/core.h>

namespace lumivar::AppRoles {
namespace {

/// The pair with the product's name in place of each "{0}".
std::string named(std::string_view english, std::string_view korean) {
    // fmt::runtime is needed because the language, and with it the format string, is known only
    // when the app runs. The compiler therefore cannot check these texts: a stray brace in either
    // language throws here.
    return fmt::format(fmt::runtime(L10n::t(english, korean)), Product::name());
}

Alert offer(AppRole role) {
    const std::string cancel = L10n::t("Cancel", "취소");
    if (role == AppRole::receiver)
        return {L10n::t("Use this Mac as the display?", "이 Mac을 디스플레이로 사용할까요?"),
                named("{0} starts again as the display: this Mac shows the screen of another Mac with {0}, connected "
                      "by the Thunderbolt cable. To switch back, use {0}'s settings.",
                      "{0}이 디스플레이로 다시 시작합니다. 이 Mac은 Thunderbolt 케이블로 연결된, {0}이 있는 다른 Mac의 "
                      "화면을 보여 줍니다. 되돌리려면 {0} 설정을 쓰세요."),
                {L10n::t("Use as Display", "디스플레이로 사용"), cancel}};
    return {L10n::t("Use this Mac as the computer?", "이 Mac을 컴퓨터로 사용할까요?"),
            named("{0} starts again as the computer: it adds a display that shows on another Mac with {0}, connected "
                  "by the Thunderbolt cable. To switch back, use {0}'s settings.",
                  "{0}이 컴퓨터로 다시 시작합니다. Thunderbolt 케이블로 연결된, {0}이 있는 다른 Mac에 보이는 "
                  "디스플레이를 더합니다. 되돌리려면 {0} 설정을 쓰세요."),
            {L10n::t("Use as Computer", "컴퓨터로 사용"), cancel}};
}

} // namespace

std::string title(AppRole role) {
    // Whatever is not the sender counts as the display.
    return role == AppRole::sender ? L10n::t("Computer", "컴퓨터") : L10n::t("Display", "디스플레이");
}

std::string sectionTitle() {
    return L10n::t("This Mac", "이 Mac");
}

std::string explanation() {
    return named("Computer: adds a display that shows on another Mac. Display: shows another Mac's screen, as an iMac "
                 "does. {0} starts again in the role chosen.",
                 "컴퓨터: 다른 Mac에 보이는 디스플레이를 더합니다. 디스플레이: iMac처럼 다른 Mac의 화면을 보여 줍니다. "
                 "{0}이 선택한 역할로 다시 시작합니다.");
}

void switchTo(AppRole role, const Installation& installation) {
    // Starting again would only bring the old role back.
    if (!installation.defaults.set(key, std::string(rawValue(role))))
        throw std::runtime_error(installation.defaults.file().string() +
                                 L10n::t(" cannot be written", "에 쓸 수 없습니다"));
    // If this throws, the new role is already stored, so this process goes on in its old role and
    // a later start can take the new one.
    installation.reopen(installation.bundle.path());
}

bool offerSwitch(AppRole role, const Installation& installation) {
    if (!installation.ask(offer(role))) return false;
    try {
        switchTo(role, installation);
    } catch (const std::runtime_error& error) {
        installation.ask({named("{0} cannot start again", "{0}을 다시 시작할 수 없습니다"), error.what()});
        return false;
    }
    // The tag names the role being left, not the one chosen: a switch to receiver logs "[sender]",
    // since the sender is still the one running.
    logLine(role == AppRole::receiver ? "[sender] role: this Mac becomes the display; starting again"
                                      : "[receiver] role: this Mac becomes the computer; starting again");
    return true;
}

} // namespace lumivar::AppRoles
