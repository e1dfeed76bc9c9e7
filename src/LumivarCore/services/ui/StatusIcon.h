#pragma once

#include "LumivarCore/services/AppRole.h"
#include "LumivarCore/wire/LinkKind.h"

#include <QIcon>

#include <optional>

/// The tray icon of both roles: a small display that tells the role and the kind of link in use. Main thread.
namespace lumivar::StatusIcon {

using Role = AppRole;

enum class Style { lumivar, tavrin };

Style productStyle();

/// The shape alone, in black, at `scale` pixels to a point.
QImage mask(std::optional<LinkKind> link, Role role, Style style, double scale);

/// The icon for a tray. No tray tells its colour or tints an icon, so the shape is white with a dark rim, which reads
/// on any panel. The same arguments always answer the same object.
const QIcon& image(std::optional<LinkKind> link, Role role, Style style = productStyle());

} // namespace lumivar::StatusIcon
