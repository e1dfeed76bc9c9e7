/*
 * Turns a link kind into a notice in English and Korean: USB alone gets one, while an unknown kind
 * gets none, just like the other links.
 */
#include "LumivarSenderKit/capture/HighRefresh.h"

#include "LumivarCore/services/L10n.h"

namespace lumivar::sender::HighRefresh {

std::optional<std::string> usbNotice(std::optional<LinkKind> link) {
    if (link != LinkKind::usb) return std::nullopt;
    return L10n::t(
        "Connected as USB, not Thunderbolt. With a Thunderbolt cable, replug both ends; if it stays USB, "
        "sleep or restart either Mac.",
        "Thunderbolt가 아닌 USB로 연결됐습니다. Thunderbolt 케이블이면 양쪽을 뽑았다 다시 꽂고, 계속 USB이면 "
        "한쪽 Mac을 잠자기하거나 재시동하세요.");
}

} // namespace lumivar::sender::HighRefresh
