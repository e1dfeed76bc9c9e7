#pragma once

#include "Base/Bytes.h"
#include "LumivarCore/wire/Auth.h"
#include "LumivarCore/wire/PixelSize.h"
#include "LumivarCore/wire/ReceiverUpdateWire.h"
#include "LumivarCore/wire/Record.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumivar {

/// The receiver's answer to `Hello`. An absent flag counts as false.
struct Welcome {
    std::int64_t protocolVersion = 0;
    std::string name;
    std::string modelID;
    std::string marketingName;
    std::string osVersion;
    std::vector<std::string> gpuNames;
    PixelSize panelPixels;
    PixelSize panelPoints;
    bool hevcDecode = false;
    bool h264Decode = false;
    bool bc7 = false;
    bool hevcMain10Decode = false;
    bool audioPlayback = false;
    /// A second connection presents this to become the session's cursor channel. Never 0.
    std::uint32_t channelToken = 0;
    /// The sender files its pairing key under this identity.
    std::optional<std::string> receiverID;
    /// Absent when the sender is admitted without a proof.
    std::optional<AuthChallenge> auth;
    std::optional<PixelSize> panelMillimeters;
    std::optional<double> refreshHz;
    /// Without it the session cannot move to another link.
    std::optional<Bytes> handoverToken;
    std::optional<std::string> appVersion;
    std::optional<bool> lendsMicrophone;
    std::optional<bool> lendsCamera;
    std::optional<bool> sleepsTogether;
    std::optional<ReceiverUpdatePort> updates;
    /// The panel shows Display P3.
    std::optional<bool> wideColor;

    LUMIVAR_RECORD(Welcome, protocolVersion, name, modelID, marketingName, osVersion, gpuNames, panelPixels,
                   panelPoints, hevcDecode, h264Decode, bc7, hevcMain10Decode, audioPlayback, channelToken, receiverID,
                   auth, panelMillimeters, refreshHz, handoverToken, appVersion, lendsMicrophone, lendsCamera,
                   sleepsTogether, updates, wideColor);

    /// The rate to plan for: the panel's, kept within 24...240, or 60 when it reports none.
    double frameRate() const;

    /// The panel has at least two pixels to a point.
    bool isRetina() const;

    /// The sender's check before the panel sizes anything: 640 by 480 to 7680 by 4320 pixels, and points from 320 by
    /// 240 up to the pixels.
    bool hasPlausiblePanel() const;
};

} // namespace lumivar
