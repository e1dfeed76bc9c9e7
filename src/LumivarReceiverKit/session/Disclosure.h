#pragma once

#include "LumivarCore/wire/Welcome.h"
#include "LumivarReceiverKit/session/LinkPolicy.h"

namespace lumivar::receiver {

/// The welcome as far as its peer may read it, which is always before the peer has proved anything. What only a
/// trusted sender can use, lending the camera and the microphone, goes to a peer at the other end of our cable, or to
/// one that is asked to prove a key that we hold; the port that takes a new build of this app goes over no link but
/// the cable or this computer, the only ones on which a build is ever pushed. A stranger who asks for a code learns
/// neither.
Welcome disclosed(Welcome welcome, Link link);

} // namespace lumivar::receiver
