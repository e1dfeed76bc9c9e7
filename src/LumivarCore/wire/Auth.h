#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/RawValue.h"
#include "LumivarCore/wire/Record.h"

#include <optional>

namespace lumivar {

/// What a receiver demands of a sender before it shows anything; travels inside `Welcome`.
struct AuthChallenge {
    enum class Mode {
        paired, ///< Prove the stored key.
        pair,   ///< Type the code that the receiver shows.
    };

    Mode mode = Mode::paired;
    Bytes nonce;
    /// The receiver's fresh X25519 key; with mode `pair` only.
    std::optional<Bytes> publicKey;

    LUMIVAR_RECORD(AuthChallenge, mode, nonce, publicKey);
};

constexpr auto rawTexts(AuthChallenge::Mode) {
    return std::array{"paired", "pair"};
}

/// An HMAC-SHA256; the message that carries it says over what.
struct AuthProof {
    Bytes mac;

    LUMIVAR_RECORD(AuthProof, mac);
};

/// The sender's fresh X25519 key and its confirmation of the typed code.
struct PairConfirm {
    Bytes publicKey;
    Bytes mac;

    LUMIVAR_RECORD(PairConfirm, publicKey, mac);
};

struct HandoverNonce {
    Bytes nonce;

    LUMIVAR_RECORD(HandoverNonce, nonce);
};

} // namespace lumivar
