#pragma once

#include "LumivarCore/transport/PairingStoring.h"
#include "LumivarReceiverKit/session/LentDevice.h"
#include "LumivarReceiverKit/window/ScreenServices.h"
#include "Platform/discovery/ServicePublisher.h"
#include "Platform/keychain/Keychain.h"
#include "Platform/network/Network.h"
#include "Platform/video/DecoderSupport.h"

namespace lumivar::receiver {

/// What the display role stands on. The launch sequence builds it, and all of it lasts as long as the process.
struct ReceiverServices {
    /// The main queue and the desktop are in here.
    ScreenServices screen;
    /// For work that blocks.
    QueueRef background;
    platform::Network& network;
    platform::ServicePublisher& publisher;
    PairingStoring& pairings;
    /// Where the pairing keys are, which uninstalling removes.
    platform::Keychain& keychain;
    platform::DecoderSupport decoders;
    /// Lent to one session after another.
    LentDevices devices{};
};

} // namespace lumivar::receiver
