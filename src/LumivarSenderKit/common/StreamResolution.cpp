/*
 * Gives each stream resolution its label in English and Korean.
 */
#include "LumivarSenderKit/common/StreamResolution.h"

#include "LumivarCore/services/L10n.h"

namespace lumivar::sender {

std::string title(StreamResolution resolution) {
    switch (resolution) {
    case StreamResolution::automatic: return L10n::t("Automatic", "자동");
    case StreamResolution::panel: return L10n::t("Panel resolution", "패널 해상도");
    // Leaves for the final return, so every path returns a text.
    case StreamResolution::reduced: break;
    }
    return L10n::t("Four fifths", "5분의 4");
}

} // namespace lumivar::sender
