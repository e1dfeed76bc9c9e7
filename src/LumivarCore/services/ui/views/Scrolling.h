#pragma once

#include "LumivarCore/services/ui/views/View.h"

namespace lumivar::ui {

/// Scrolls once the content is higher than `maxHeight` less the footer, which always keeps its own height. The content
/// needs 12 points of padding at its sides, where the scroll bar goes. Another `page` starts at the top again.
View scrolling(int maxHeight, int spacing, const std::string& page, View content, View footer = {});

} // namespace lumivar::ui
