/*
 * Supplies the words for choosing what the receiver does at the end, each in English and Korean
 * through `L10n::t`.
 */
#include "LumivarSenderKit/app/settings/EndPower.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"

#include <fmt/core.h>

namespace lumivar::sender {

std::string title(ReceiverPower power) {
    switch (power) {
    case ReceiverPower::keepOn: return L10n::t("Stays on", "켜 두기");
    case ReceiverPower::sleep: return L10n::t("Sleeps", "잠자기");
    case ReceiverPower::shutDown: return L10n::t("Shuts down", "시스템 종료");
    }
    // Reached only by a value outside the cases above; the switch has no default, so compilers can
    // warn when an enumerator is added without a title.
    return {};
}

std::string receiverPowerHelp(std::string_view mac) {
    // Both texts are formatted on every call, and both take the product's name first and this
    // computer's second. Swapped arguments would still compile.
    return L10n::t(
        fmt::format("Applies when you click Disconnect, quit {} or shut down {}. A restart, log out, sleep or dropped "
                    "link leaves the receiver on. A receiver of this version or later follows it when paired or on a "
                    "Thunderbolt cable. Shutting down needs Allow… in the receiver's settings; until then the receiver "
                    "sleeps",
                    Product::name(), mac),
        fmt::format("연결 해제를 누르거나 {}을(를) 종료하거나 {}의 시스템을 종료할 때 적용됩니다. 재시동, 로그아웃, "
                    "잠자기, 연결 끊김에는 수신기가 켜져 있습니다. 이 버전 이상의 수신기가 페어링되어 있거나 "
                    "Thunderbolt 케이블로 연결되어 있을 때 따릅니다. 시스템 종료에는 수신기 설정의 허용…이 필요하며, "
                    "그때까지는 수신기가 잠자기에 들어갑니다",
                    Product::name(), mac));
}

} // namespace lumivar::sender
