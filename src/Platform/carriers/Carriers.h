#pragma once

#include "Platform/desktop/DesktopCarrier.h"
#include "Platform/desktop/DesktopSession.h"

#include <memory>

namespace lumivar::platform {

/// The one place that knows every desktop's carrier: the one for the session's kind. A kind that neither role runs on
/// gets X11's, the carrier that asks for nothing but a display, for the alerts that say so.
std::unique_ptr<DesktopCarrier> carrierOf(const DesktopSession& session);

} // namespace lumivar::platform
