#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/Message.h"
#include "LumivarCore/wire/Record.h"

#include <optional>
#include <stdexcept>

namespace lumivar {

/// A record could not be coded. For a bad payload `what()` names the member at fault; it never quotes the peer.
class JSONError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The coding of control messages, by the rules in docs/protocol.md. It has no state, so any thread may call it. The
/// templates are compiled once, in JSONWire.cpp, for the records listed at the end of that file.
namespace JSONWire {

/// Compact JSON with sorted keys. Throws `JSONError` only for a number that is not finite.
template <Record T>
Bytes encode(const T& record);

/// Throws `JSONError` unless `payload` is one JSON object that fits the record.
template <Record T>
T decode(const Bytes& payload);

/// `decode` for a reader that does not care why a payload is bad.
template <Record T>
std::optional<T> tryDecode(const Bytes& payload) {
    try {
        return decode<T>(payload);
    } catch (const JSONError&) {
        return std::nullopt;
    }
}

template <Record T>
Message message(MessageType type, const T& record) {
    return {type, 0, encode(record)};
}

} // namespace JSONWire

} // namespace lumivar
