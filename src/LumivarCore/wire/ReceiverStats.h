#pragma once

#include "LumivarCore/wire/Record.h"

#include <cstdint>
#include <optional>

namespace lumivar {

/// The receiver's half of the stream, reported once a second.
struct ReceiverStats {
    double receivedFPS = 0;
    double displayedFPS = 0;
    double uploadMs = 0;
    double decompressMs = 0;
    std::int64_t lateFrames = 0;
    /// Of one core, so it may pass 100.
    double cpuPercent = 0;
    std::uint64_t memoryBytes = 0;
    double gpuPercent = 0;
    std::optional<double> audioBufferMs;
    std::optional<std::int64_t> audioUnderruns;
    /// The panel's brightness, 0...1.
    std::optional<double> panelLevel;
    /// The stream window is on the screen.
    std::optional<bool> shown;

    LUMIVAR_RECORD(ReceiverStats, receivedFPS, displayedFPS, uploadMs, decompressMs, lateFrames, cpuPercent,
                   memoryBytes, gpuPercent, audioBufferMs, audioUnderruns, panelLevel, shown);
};

} // namespace lumivar
