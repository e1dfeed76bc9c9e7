/*
 * Words the choice of whose shape a mirrored picture takes, using the names of the two computers.
 */
#include "LumivarSenderKit/common/MirrorFit.h"

#include "LumivarCore/services/L10n.h"

#include <fmt/core.h>

namespace lumivar::sender {

std::string title(MirrorFit fit, std::string_view mac, std::string_view receiver) {
    return std::string(fit == MirrorFit::mac ? mac : receiver);
}

std::string mirrorFitHelp(std::string_view mac, std::string_view receiver) {
    // Numbered placeholders let each name appear several times and in any order: {0} is `mac` and
    // {1} is `receiver` in both languages. Renumbering one text alone would swap the computers
    // there.
    return L10n::t(fmt::format("{0}: it keeps its resolution and {1} shows black bars where the shapes differ. {1}: "
                               "the desktop takes its shape and resolution, sharp and edge to edge there; {0} shows "
                               "it with bars",
                               mac, receiver),
                   fmt::format("{0}: 해상도를 그대로 유지하고, 화면 비율이 다르면 {1}에 검은 여백이 생깁니다. {1}: "
                               "데스크톱이 그 화면의 비율과 해상도에 맞춰져 선명하고 꽉 차게 표시되며, {0}에는 여백이 "
                               "생깁니다",
                               mac, receiver));
}

} // namespace lumivar::sender
