#pragma once

#include "LumivarCore/wire/Record.h"

#include <cstdint>

namespace lumivar {

/// How much of a link probe arrived in what time.
struct ProbeResult {
    std::int64_t bytes = 0;
    double seconds = 0;

    LUMIVAR_RECORD(ProbeResult, bytes, seconds);

    /// The link's capacity. Finite and not negative whatever the peer reported: nonsense gives 0.
    double gbps() const;
};

} // namespace lumivar
