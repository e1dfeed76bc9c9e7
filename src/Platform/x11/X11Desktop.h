#pragma once

#include "Platform/desktop/DesktopCarrier.h"

namespace lumivar::platform {

/// An X server of the desktop's own: RandR for the displays, XDamage and MIT-SHM for the screen, XTest for input, EWMH
/// for the window manager, and Qt on X11, since the carrier finds its windows there.
class X11Desktop final : public DesktopCarrier {
public:
    std::string qtPlatform() const override { return "xcb"; }
    Sender sender(const QueueRef& main) const override;
    Receiver receiver(const QueueRef& main) const override;
};

} // namespace lumivar::platform
