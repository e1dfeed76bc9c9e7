#pragma once

#include "Base/Bytes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lumivar {

/// One H.264 picture of the receiver's camera; the payload of `camera`.
struct CameraFrame {
    /// The longest `nalUnits` that `decode` accepts.
    static constexpr std::size_t maxBytes = std::size_t{2} << 20;

    bool keyFrame = false;
    int width = 0;
    int height = 0;
    std::uint64_t captureNanos = 0;
    /// Every key frame brings them, so that a decoder can start there.
    std::vector<Bytes> parameterSets;
    /// Each unit is preceded by its length in 4 big-endian bytes.
    Bytes nalUnits;

    bool operator==(const CameraFrame&) const = default;

    /// Cuts what does not fit its field.
    Bytes encoded() const;

    /// Throws `FramingError`.
    static CameraFrame decode(const Bytes& payload);
};

} // namespace lumivar
