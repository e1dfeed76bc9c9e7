#pragma once

#include "LumivarCore/wire/Deband.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarCore/wire/Welcome.h"

#include <string>

namespace lumivar {

/// How moving content travels. Bit rates are in bits a second, and absent while no video is sent.
namespace MotionLabel {
std::string text(const StreamConfig& config, std::optional<std::int64_t> videoBitrate, std::int64_t lossyTiles);
/// Such as "HEVC 10-bit · 2560×1440".
std::string video(const VideoLayer& layer);
std::optional<std::string> target(const StreamConfig& config, std::optional<std::int64_t> videoBitrate);
} // namespace MotionLabel

namespace HardwareDecodeLabel {
std::string text(const Welcome& welcome);
} // namespace HardwareDecodeLabel

namespace DebandLabel {
std::string name(Deband level);
} // namespace DebandLabel

} // namespace lumivar
