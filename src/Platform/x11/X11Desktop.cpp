/*
 * Assembles the parts that an X11 desktop gives to each end of a session. Every call builds new
 * objects, so a sender and a receiver share none of them, only the main queue they may be given.
 */
#include "Platform/x11/X11Desktop.h"

#include "Platform/x11/X11InputIdle.h"
#include "Platform/x11/X11InputSink.h"
#include "Platform/x11/X11PanelPower.h"
#include "Platform/x11/X11WindowManager.h"
#include "Platform/x11/displays/X11Displays.h"
#include "Platform/x11/screen/X11CursorSource.h"
#include "Platform/x11/screen/X11ScreenSource.h"

namespace lumivar::platform {

DesktopCarrier::Sender X11Desktop::sender(const QueueRef& main) const {
    Sender sender;
    sender.displays = std::make_unique<X11Displays>(main);
    sender.screen = std::make_unique<X11ScreenSource>();
    sender.cursor = std::make_unique<X11CursorSource>(main);
    sender.input = std::make_unique<X11InputSink>();
    sender.panels = std::make_unique<X11PanelPower>();
    auto windowManager = std::make_unique<X11WindowManager>(main);
    // Taken before the move below, which hands over the object without relocating it, so the plain
    // pointer stays good. It does not keep the manager alive: nobody may call this once
    // `windowManager` is destroyed.
    sender.frontApplication = [manager = windowManager.get()] { return manager->frontApplication(); };
    sender.windowManager = std::move(windowManager);
    return sender;
}

DesktopCarrier::Receiver X11Desktop::receiver(const QueueRef& main) const {
    return {std::make_unique<X11Displays>(main), std::make_unique<X11InputIdle>(main),
            std::make_unique<X11WindowManager>(main), std::make_unique<X11PanelPower>()};
}

} // namespace lumivar::platform
