/*
 * Puts together the parts for a GNOME desktop's two roles. The sender's displays, screen, cursor
 * and input work over one Mutter connection, while the receiver's parts are each built from the
 * main queue alone.
 */
#include "Platform/gnome/GnomeDesktop.h"

#include "Platform/gnome/GnomeCursorSource.h"
#include "Platform/gnome/GnomeDisplays.h"
#include "Platform/gnome/GnomeInputIdle.h"
#include "Platform/gnome/GnomeInputSink.h"
#include "Platform/gnome/GnomePanelPower.h"
#include "Platform/gnome/GnomeScreenSource.h"
#include "Platform/gnome/MutterConnection.h"
#include "Platform/gnome/MutterMonitors.h"
#include "Platform/wayland/WaylandWindowManager.h"

namespace lumivar::platform {

DesktopCarrier::Sender GnomeDesktop::sender(const QueueRef& main) const {
    Sender sender;
    auto connection = std::make_shared<MutterConnection>(main);
    auto displays = std::make_unique<GnomeDisplays>(*connection);
    auto screen = std::make_unique<GnomeScreenSource>(*connection);
    auto cursor = std::make_unique<GnomeCursorSource>(*displays, *screen);
    sender.input = std::make_unique<GnomeInputSink>(*connection, *displays, *cursor, main);
    // `GnomeDisplays` keeps only a reference to the connection, so its ownership has to leave with
    // the sender, or the connection could end with this function.
    sender.shared = std::move(connection);
    sender.windowManager = std::make_unique<WaylandWindowManager>(main);
    sender.panels = std::make_unique<GnomePanelPower>(main);
    // GNOME names the focused program only to the programs that it trusts with its introspection, never to us.
    sender.frontApplication = [] { return std::optional<std::string>(); };
    // Moved only now, as the cursor and input above were built from these pointers. The cursor's
    // references stay good, since moving a `unique_ptr` leaves its object in place.
    sender.displays = std::move(displays);
    sender.screen = std::move(screen);
    sender.cursor = std::move(cursor);
    return sender;
}

DesktopCarrier::Receiver GnomeDesktop::receiver(const QueueRef& main) const {
    return {std::make_unique<MutterMonitors>(main), std::make_unique<GnomeInputIdle>(main),
            std::make_unique<WaylandWindowManager>(main), std::make_unique<GnomePanelPower>(main)};
}

} // namespace lumivar::platform
