/*
 * Builds a new carrier on each call, chosen by the session's kind; only sway's takes anything from
 * the session.
 */
#include "Platform/carriers/Carriers.h"

#include "Platform/gnome/GnomeDesktop.h"
#include "Platform/sway/SwayDesktop.h"
#include "Platform/x11/X11Desktop.h"

namespace lumivar::platform {

std::unique_ptr<DesktopCarrier> carrierOf(const DesktopSession& session) {
    switch (session.kind) {
    case DesktopSession::Kind::gnomeWayland: return std::make_unique<GnomeDesktop>();
    case DesktopSession::Kind::sway: return std::make_unique<SwayDesktop>(session.swaySocket);
    // These kinds are listed rather than left to a `default`, so a compiler can warn when a new
    // one is unhandled.
    case DesktopSession::Kind::x11:
    case DesktopSession::Kind::otherWayland:
    case DesktopSession::Kind::none: break;
    }
    return std::make_unique<X11Desktop>();
}

} // namespace lumivar::platform
