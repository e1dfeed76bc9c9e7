#pragma once

#include "Base/Queue.h"
#include "LumivarSenderKit/capture/Encoders.h"
#include "LumivarSenderKit/common/StreamResolution.h"
#include "LumivarSenderKit/session/UserActivity.h"
#include "LumivarSenderKit/session/stream/EncoderBenchmarks.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace lumivar {
class Connector;
class PairingStoring;
class PanelBrightness;
struct Welcome;
} // namespace lumivar

namespace lumivar::platform {
class CursorSource;
class Displays;
class InputSink;
class Network;
class Power;
class ScreenSource;
} // namespace lumivar::platform

namespace lumivar::sender {

class MediaBridges;
class RoutePlanner;
class TestPattern;
struct Route;

/// Set at launch and when a setting changes; a running session reads them each time it acts.
struct SessionSwitches {
    /// Keyboard, mouse and volume keys.
    bool forwardsInput = false;
    bool forwardsMicrophone = false;
    bool forwardsCamera = false;
    /// Paces the main connection, and makes the stream be planned as for Wi-Fi.
    std::optional<double> simulatedLinkMbps;
};

/// What one session leaves for the next. None of it is stored on disk.
struct SessionMemory {
    /// Receivers that no longer accept our key and must be paired with again.
    std::set<std::string> repairIDs;
    /// What the automatic resolution last came to, by receiver.
    std::map<std::string, StreamResolution> rememberedResolutions;
    std::shared_ptr<EncoderBenchmarks> encoderBenchmarks = std::make_shared<EncoderBenchmarks>();
    std::optional<Instant> lastCongestionNotice;
    UserActivity userActivity;
};

/// The computer as its sessions see it. There is one, used on the main queue, and it outlives every session.
struct SessionEnvironment {
    QueueRef main;
    /// For whatever may block: the keyring, making pipelines, timing encoders. Its tasks must not wait for each other.
    QueueRef background;

    platform::Network& network;
    RoutePlanner& planner;
    Connector& connector;
    std::shared_ptr<PairingStoring> pairings;

    platform::Displays& displays;
    platform::ScreenSource& screen;
    platform::CursorSource& cursor;
    platform::InputSink& input;
    platform::Power& power;
    PanelBrightness& panel;
    Encoders encoders;
    /// Called in the background; null when the pattern cannot be made.
    std::function<std::unique_ptr<TestPattern>()> makeTestPattern;

    /// Without it, sessions carry no sound, microphone or camera.
    MediaBridges* media = nullptr;
    /// Hears of each receiver that has introduced itself, whatever protocol it speaks and before it has proved
    /// anything. The route carries the verified kind of its link.
    std::function<void(const Welcome&, const Route&)> pushReceiverUpdate = {};

    SessionSwitches switches = {};
    SessionMemory memory = {};
};

} // namespace lumivar::sender
