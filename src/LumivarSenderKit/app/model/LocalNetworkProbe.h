#pragma once

#include "LumivarSenderKit/app/model/SessionKeeper.h"

namespace lumivar::sender {

/// Finds out, between sessions, whether the system keeps the app off the local network. To the user that looks just
/// like a receiver that is switched off. Main queue.
class LocalNetworkProbe {
public:
    LocalNetworkProbe(ModelContext& context, SessionKeeper& keeper);

    /// Tries these addresses and that of discovery, and goes on trying for as long as one is refused.
    void check(std::vector<std::string> hosts);

private:
    void publish(bool denied);

    ModelContext& context_;
    SessionKeeper& keeper_;
    bool checking_ = false;
    Timer recheck_;
    Subscription streaming_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
