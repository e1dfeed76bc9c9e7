#pragma once

#include "Platform/displays/Displays.h"

#include <QRect>

#include <optional>

class QScreen;

/// The toolkit's view of the displays, which follows a change a little later than `Displays` does. Main queue.
namespace lumivar::receiver::Screens {

/// The main screen in place of a display that is not given or not there; null without any.
QScreen* find(const platform::Displays& displays, std::optional<platform::DisplayID> display);

/// In points. There is a frame even without a screen.
QRect frame(const QScreen* screen);

/// Whether the toolkit has seen the display take this size.
bool hasPixels(const platform::Displays& displays, platform::DisplayID display, Size pixels);

} // namespace lumivar::receiver::Screens
