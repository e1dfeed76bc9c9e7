/*
 * Matches platform displays to the toolkit's screens by their top left corner, and falls back on
 * the primary screen when no display is given or none matches.
 */
#include "LumivarReceiverKit/window/Screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace lumivar::receiver::Screens {

QScreen* find(const platform::Displays& displays, std::optional<platform::DisplayID> display) {
    if (const auto info = display ? displays.find(*display) : std::nullopt) {
        // The toolkit scales a screen's size to points, but leaves its corner in pixels.
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->geometry().topLeft() == QPoint(info->frame.x, info->frame.y)) return screen;
    }
    return QGuiApplication::primaryScreen();
}

QRect frame(const QScreen* screen) {
    return screen ? screen->geometry() : QRect(0, 0, 1280, 800);
}

bool hasPixels(const platform::Displays& displays, platform::DisplayID display, Size pixels) {
    const QScreen* screen = find(displays, display);
    // The toolkit counts in points, so the pixels are divided by the scale first: 2560 x 1600 at a
    // ratio of 2 has to read 1280 x 800.
    return screen && screen->size() == QSize(pixels.width, pixels.height) / screen->devicePixelRatio();
}

} // namespace lumivar::receiver::Screens
