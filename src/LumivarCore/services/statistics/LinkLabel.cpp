#include "LumivarCore/services/statistics/LinkLabel.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/StatValue.h"

namespace lumivar::LinkLabel {
namespace {

struct Label {
    const char* english;
    const char* korean;
    const char* glyph;
    const char* symbol;
};

Label labelOf(LinkKind kind) {
    switch (kind) {
    case LinkKind::thunderbolt: return {"Thunderbolt", "Thunderbolt", "ϟ", "bolt.fill"};
    case LinkKind::usb: return {"USB", "USB", "⌁", "cable.connector"};
    case LinkKind::ethernet: return {"Ethernet", "이더넷", "⇄", "arrow.left.arrow.right"};
    case LinkKind::wifi: return {"Wi-Fi", "Wi-Fi", "≋", "wifi"};
    case LinkKind::loopback: return {"Loopback (same Mac)", "루프백(같은 Mac)", "↺", "arrow.triangle.2.circlepath"};
    case LinkKind::unsupported: break;
    }
    return {"Unsupported", "지원 안 함", "?", "questionmark"};
}

} // namespace

std::string name(std::optional<LinkKind> kind) {
    return kind ? L10n::t(labelOf(*kind).english, labelOf(*kind).korean) : StatValue::dash;
}

std::string glyph(std::optional<LinkKind> kind) {
    return labelOf(kind.value_or(LinkKind::unsupported)).glyph;
}

std::optional<std::string> symbol(std::optional<LinkKind> kind) {
    if (!kind) return std::nullopt;
    return labelOf(*kind).symbol;
}

} // namespace lumivar::LinkLabel
