/*
 * Supplies the English and Korean texts for the display roles, handing both to `L10n::t`.
 */
#include "LumivarSenderKit/common/DisplayRole.h"

#include "LumivarCore/services/L10n.h"

#include <fmt/core.h>

namespace lumivar::sender {

std::string title(DisplayRole role) {
    return role == DisplayRole::extend ? L10n::t("Extend", "확장") : L10n::t("Mirror", "미러링");
}

std::string displayRoleHelp(std::string_view mac, std::string_view receiver) {
    // Both texts name the receiver first, so the arguments run against the parameter order. The
    // placeholders are unnumbered, so a translation must keep that order.
    return L10n::t(fmt::format("Extend: {} is a display of its own. Mirror: it shows {}'s main display; black bars "
                               "fill the rest when the shapes differ",
                               receiver, mac),
                   fmt::format("확장: {}을(를) 별도의 디스플레이로 사용합니다. 미러링: {}의 메인 디스플레이를 "
                               "표시하며, 화면 비율이 다르면 나머지는 검은 여백으로 채웁니다",
                               receiver, mac));
}

} // namespace lumivar::sender
