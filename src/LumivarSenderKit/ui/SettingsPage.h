#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"
#include "LumivarSenderKit/app/updates/Updates.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// The popover's second face: the role, the setup, the display, the paired receivers, the connection, the receiver's
/// devices and its own settings, the menu bar and the language. Every control writes straight into the settings.
/// `back` returns to the main content; `relaunch` ends the app for a switch of role or a reopening.
View settingsPage(AppModel& model, Updates& updates, Action back, const Action& relaunch);

} // namespace lumivar::sender::ui
