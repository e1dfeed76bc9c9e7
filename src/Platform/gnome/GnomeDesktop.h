#pragma once

#include "Platform/desktop/DesktopCarrier.h"

namespace lumivar::platform {

/// GNOME Shell or Mutter on Wayland: Mutter's screen cast, remote desktop and display interfaces on the session bus,
/// and the display's window through Qt's own Wayland platform.
class GnomeDesktop final : public DesktopCarrier {
public:
    // Under GNOME's Wayland an X window would live in Xwayland, where the shell neither holds its pointer nor lets it
    // hold the shortcuts.
    std::string qtPlatform() const override { return "wayland"; }
    Sender sender(const QueueRef& main) const override;
    Receiver receiver(const QueueRef& main) const override;
};

} // namespace lumivar::platform
