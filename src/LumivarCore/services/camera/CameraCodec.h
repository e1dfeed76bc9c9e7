#pragma once

#include "Base/Clock.h"
#include "Base/PixelBuffer.h"
#include "LumivarCore/wire/CameraFrame.h"
#include "Platform/video/VideoCompressor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

/// The receiver's camera as it travels: H.264 Main at 1280 by 720, 30 frames a second.
namespace lumivar::CameraCodec {

constexpr int width = 1280;
constexpr int height = 720;
constexpr double frameRate = 30;
/// Bits a second.
constexpr std::int64_t bitrate = 4'000'000;
/// Two seconds, so that a sender that missed a key frame starts soon even without asking.
constexpr int keyFrameInterval = 60;

/// Null when no H.264 encoder opens.
std::unique_ptr<platform::VideoCompressor> makeEncoder();

/// Codes one picture, scaled to the stream's size, and hands its frame to `deliver` before it returns. A picture that
/// the encoder drops or fails on gives nothing. `keyFrame` forces one.
void encode(const PixelBuffer& picture, Duration at, bool keyFrame, platform::VideoCompressor& encoder,
            const std::function<void(CameraFrame)>& deliver);

/// None for an empty picture.
std::optional<CameraFrame> frame(const platform::VideoCompressor::Coded& coded, Duration at);

} // namespace lumivar::CameraCodec
