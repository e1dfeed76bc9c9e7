#pragma once

#include "Platform/desktop/DesktopCarrier.h"

namespace lumivar::platform {

/// An X server of its own: RandR for the displays, XDamage and MIT-SHM for the screen, XTest for input, EWMH for the
/// window manager. Everything that is not GNOME's Wayland is carried here, which is also where the launch sends a
/// session that neither role can run in.
class X11Desktop final : public DesktopCarrier {
public:
    std::string qtPlatform() const override { return "xcb"; }
    Sender sender(const QueueRef& main) const override;
    Receiver receiver(const QueueRef& main) const override;
};

} // namespace lumivar::platform
