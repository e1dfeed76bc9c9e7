#pragma once

#include "Base/Queue.h"
#include "LumivarCore/transport/Connection.h"

namespace lumivar::sender {

/// Fills the link with `probe` messages for 0.3 s, working on `queue`, and marks the last one. The receiver counts what
/// arrives and answers with a `probeResult`. It ends early when the connection closes.
void startLinkProbe(ConnectionRef connection, QueueRef queue);

} // namespace lumivar::sender
