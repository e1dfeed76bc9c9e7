#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// The receivers that discovery found, paired ones first, each with its "Test" and "Connect" buttons.
View receiversList(AppModel& model, Binding<bool> showOthers);

} // namespace lumivar::sender::ui
