#pragma once

#include "Base/Clock.h"
#include "LumivarCore/transport/PairingStoring.h"
#include "LumivarReceiverKit/session/PairingLimiter.h"

#include <functional>
#include <optional>
#include <string>

namespace lumivar::receiver {

/// How one session guards its door. The store and the limiter outlive it.
struct ReceiverAuth {
    std::string receiverID;
    /// A key or a code is demanded even of a sender that offers none.
    bool required = true;
    PairingStoring& store;
    PairingLimiter& limiter;
    /// Shows the code, or hides it when there is none. Main queue. The code must never reach a log.
    std::function<void(const std::optional<std::string>& code, const std::string& sender)> onCode;
    Duration proofTimeout = 10s;
    Duration codeTimeout = 90s;
};

} // namespace lumivar::receiver
