#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"
#include "LumivarSenderKit/app/updates/Updates.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// The popover's second face: the display, the paired receivers, the connection, the menu bar and the language.
/// Every control writes straight into the settings. `back` returns to the main content.
View settingsPage(AppModel& model, Updates& updates, Action back);

} // namespace lumivar::sender::ui
