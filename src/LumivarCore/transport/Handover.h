#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/RawValue.h"

#include <optional>

/// Proves that a new connection belongs to a running session. Stateless; any thread.
namespace lumivar::Handover {

enum class Role { sender, receiver };

/// Each role's proof begins with its label. The protocol fixes them: see docs/protocol.md.
constexpr auto rawTexts(Role) {
    return std::array{"handover sender", "handover receiver"};
}

/// `key` is the pairing key that the session proved, or none for a session that was admitted without one.
Bytes secret(const std::optional<Bytes>& key, const Bytes& token);
Bytes proof(const Bytes& secret, Role role, const Bytes& senderNonce, const Bytes& receiverNonce);

} // namespace lumivar::Handover
