#pragma once

#include "Base/Lifetime.h"
#include "LumivarSenderKit/app/model/ModelContext.h"

namespace lumivar::sender {

/// Keeps the prompt for a pairing code in step with the session, and the list of paired receivers with the keyring,
/// which it never waits for. Main queue.
class PairingDesk {
public:
    explicit PairingDesk(ModelContext& context);

    /// `receiver` is the one that waits for a code now, if any.
    void follow(const std::optional<std::string>& receiver, int wrongCodes);
    /// Closes the prompt. The session may have stored a key, or dropped one.
    void sessionEnded();
    void remove(const std::string& id);

    /// From now on, hands over the code that appears in the file while one is asked for.
    void typeCodes(platform::Path file, std::function<void(const std::string&)> submit);

private:
    void reload();

    ModelContext& context_;
    Timer codeFileTimer_;
    /// Readings may overtake each other; only the last one asked for counts.
    Lifetime latestReading_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
