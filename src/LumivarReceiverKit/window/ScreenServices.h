#pragma once

#include "Base/Queue.h"
#include "Base/SerialQueue.h"
#include "LumivarReceiverKit/session/display/DecodeLane.h"
#include "Platform/backlight/Backlight.h"
#include "Platform/defaults/Defaults.h"
#include "Platform/displays/Displays.h"
#include "Platform/gpu/Adapter.h"
#include "Platform/input/InputIdle.h"
#include "Platform/power/Power.h"
#include "Platform/windowmanager/WindowManager.h"

#include <vector>

namespace lumivar::receiver {

class ScreenSound;

/// What the receiver's screen is made from. Whatever it refers to outlives the screen.
struct ScreenServices {
    QueueRef main;
    platform::Displays& displays;
    platform::Power& power;
    platform::InputIdle& inputIdle;
    platform::WindowManager& windowManager;
    platform::Backlight& backlight;
    platform::Defaults& defaults;
    /// As `GPUChoice::gpus` lists them.
    std::vector<platform::gpu::Adapter> gpus;
    /// Null for a receiver that stays silent.
    ScreenSound* sound = nullptr;

    DecodeLane decode{std::make_shared<SerialQueue>("lumivar.decode")};
    /// Draws what no frame asks for, so that a closing wave never waits for the decode queue.
    QueueRef wave = std::make_shared<SerialQueue>("lumivar.wave");
};

} // namespace lumivar::receiver
