#pragma once

#include "LumivarCore/services/AppRole.h"
#include "LumivarCore/wire/LinkKind.h"
#include "Platform/windowmanager/WindowManager.h"

#include <QIcon>

#include <optional>

/// The tray icon of both roles: a small display that tells the role and the kind of link in use. Main thread.
namespace lumivar::StatusIcon {

using Role = AppRole;

enum class Style { lumivar, tavrin };

Style productStyle();

/// The shape alone, in black, at `scale` pixels to a point.
QImage mask(std::optional<LinkKind> link, Role role, Style style, double scale);

/// The icon for a tray, in the colours that `followPanel` was last given. The same arguments and colours always answer
/// the same object.
const QIcon& image(std::optional<LinkKind> link, Role role, Style style = productStyle());

/// The icon follows the panel that holds the tray: it takes the colour that the tray asks its icons to take, or else
/// the shade that stands out from the panel's colour; where the desktop tells neither, the shape is white with a dark
/// rim, which reads on any panel.
void followPanel(const platform::WindowManager::PanelColours& panel);

} // namespace lumivar::StatusIcon
