#pragma once

#include "Platform/displays/Layout.h"
#include "Platform/x11/X11Connection.h"

namespace lumivar::platform {

/// Takes the X screen from one layout to another: all or nothing, and in one step as other programs see it. Only what
/// differs is touched, so the other displays do not flicker. Throws `X11Error`.
void applyLayout(X11Connection& connection, const Layout& from, const Layout& to);

} // namespace lumivar::platform
