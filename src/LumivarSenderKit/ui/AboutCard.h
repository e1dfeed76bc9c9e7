#pragma once

#include "LumivarCore/services/ui/views/View.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// The version and the acknowledgements, and a button for each action that is given: saving the receiver app and
/// uninstalling this one.
View aboutCard(Action saveReceiver = {}, Action uninstall = {});

} // namespace lumivar::sender::ui
