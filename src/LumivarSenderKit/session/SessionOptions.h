#pragma once

#include "LumivarCore/wire/Deband.h"
#include "LumivarCore/wire/LinkKind.h"
#include "LumivarSenderKit/common/DisplayRole.h"
#include "LumivarSenderKit/common/DisplaySize.h"
#include "LumivarSenderKit/common/MirrorFit.h"
#include "LumivarSenderKit/common/StreamResolution.h"

#include <map>
#include <optional>
#include <string>

namespace lumivar::sender {

enum class SessionPurpose { display, qualityTest };

/// What the user wants of one session.
struct SessionOptions {
    SessionPurpose purpose = SessionPurpose::display;
    DisplaySize displaySize = DisplaySize::standard;
    /// Routes of this kind are tried first.
    std::optional<LinkKind> link;
    bool sound = false;
    Deband deband = Deband::off;
    StreamResolution resolution = StreamResolution::automatic;
    DisplayRole role = DisplayRole::extend;
    MirrorFit fit = MirrorFit::mac;
    /// A fixed brightness setting for the receiver; without one it follows this computer's panel.
    std::optional<double> ownBrightness;
    /// In stops, by the receiver's identity.
    std::map<std::string, double> brightnessOffsets;
    /// 120 frames a second are allowed.
    bool highRefresh = false;
    /// This computer's lasting identity, under which a receiver files its pairing key.
    std::string senderID;
    /// Mirroring the main display also adds a hidden one, so that a desktop survives the closing of the lid.
    bool keepsDisplayForLid = false;
    /// Losing the Thunderbolt link ends the session instead of moving it to another link.
    bool cableEndsSession = false;
    /// The receiver flashes the blocks that change.
    bool flashBlocks = false;
};

} // namespace lumivar::sender
