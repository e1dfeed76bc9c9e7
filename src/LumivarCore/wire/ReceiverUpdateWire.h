#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/Record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivar {

/// Where a receiver takes a pushed build, and the build that it runs; travels inside `Welcome`.
struct ReceiverUpdatePort {
    std::int64_t wire = 0;
    std::uint16_t port = 0;
    std::string build;

    LUMIVAR_RECORD(ReceiverUpdatePort, wire, port, build);
};

/// The push of a receiver build. It has a version of its own, so that it still works where the stream's versions
/// differ.
namespace ReceiverUpdateWire {

inline constexpr std::int64_t version = 1;
inline constexpr std::size_t maxPackage = std::size_t{48} << 20;

struct Header {
    std::int64_t wire = version;
    std::string build;

    LUMIVAR_RECORD(Header, wire, build);
};

/// The payload of `receiverUpdateResult`: the build now installed, or the reason why it is not.
struct Outcome {
    bool installed = false;
    std::optional<std::string> build;
    std::optional<std::string> reason;

    LUMIVAR_RECORD(Outcome, installed, build, reason);
};

struct Update {
    Header header;
    Bytes package;
};

class WireError : public std::runtime_error {
public:
    enum class Kind { tooLarge, truncated, badHeader };

    static WireError tooLarge(std::size_t length);
    static WireError truncated();
    static WireError badHeader();

    Kind kind() const { return kind_; }

private:
    WireError(Kind kind, const std::string& description) : std::runtime_error(description), kind_(kind) {}

    Kind kind_;
};

/// The parts of one `receiverUpdate` message; the package is not copied.
std::vector<Bytes> encode(const Header& header, Bytes package);

/// Throws `WireError`. Judging `header.wire` is left to the caller.
Update decode(const Bytes& payload);

} // namespace ReceiverUpdateWire

} // namespace lumivar
