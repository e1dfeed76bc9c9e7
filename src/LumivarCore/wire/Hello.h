#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/Record.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumivar {

/// The sender's first message. An absent flag counts as false.
struct Hello {
    /// 0 from a sender that only wants to read the receiver's `Welcome`.
    std::int64_t protocolVersion = 0;
    std::string name;
    std::string model;
    std::string osVersion;
    /// The receiver files its pairing key under this identity.
    std::optional<std::string> senderID;
    std::optional<Bytes> nonce;
    /// The sender holds a key for this receiver.
    std::optional<bool> paired;
    /// It wants to pair anew all the same.
    std::optional<bool> repair;
    std::optional<bool> readsOptions;
    std::optional<bool> takesInput;
    std::optional<bool> takesMicrophone;
    std::optional<bool> takesCamera;
    std::optional<bool> sleepsTogether;
    std::optional<bool> takesVolume;
    /// It wants `streamInFront` reports.
    std::optional<bool> followsStream;

    LUMIVAR_RECORD(Hello, protocolVersion, name, model, osVersion, senderID, nonce, paired, repair, readsOptions,
                   takesInput, takesMicrophone, takesCamera, sleepsTogether, takesVolume, followsStream);
};

} // namespace lumivar
