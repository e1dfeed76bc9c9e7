#pragma once

#include "LumivarCore/services/ui/views/View.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// The version and the acknowledgements.
View aboutCard();

} // namespace lumivar::sender::ui
