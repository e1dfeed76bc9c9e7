#pragma once

#include "LumivarCore/transport/Connection.h"
#include "LumivarCore/wire/Bye.h"

#include <string>

namespace lumivar::receiver {

/// Sends the `bye` and closes the connection once it has gone out. Any thread.
void dismiss(Connection& connection, const Bye& bye, const std::string& closeReason);

/// The usual dismissal: a plain `bye`, whose reason is also that of the close.
void refuse(Connection& connection, const std::string& reason);

/// The answer to a peer that finds the session taken, or taken from it.
inline constexpr auto busyReason = "Receiver is busy with another sender";
inline constexpr auto busyCloseReason = "busy";

/// The answer to a `handover` for a session that is over, or that never was.
Bye noSessionToResume();
inline constexpr auto noSessionCloseReason = "no session to resume";

} // namespace lumivar::receiver
