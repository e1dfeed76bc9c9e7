#include "LumivarReceiverKit/session/display/ReceiverLog.h"

#include "Base/Log.h"
#include "LumivarCore/services/Product.h"
#include "Platform/journal/Journal.h"

#include <fmt/core.h>

namespace lumivar::receiver {

void receiverLog(std::string_view text) {
    logLine(fmt::format("[receiver] {}", text));
}

void sessionLog(std::string_view text) {
    platform::systemLog(Product::receiverID(), "session", fmt::format("Ombrel: {}", text));
}

void recorderLog(std::string_view text) {
    sessionLog(text);
    receiverLog(text);
}

} // namespace lumivar::receiver
