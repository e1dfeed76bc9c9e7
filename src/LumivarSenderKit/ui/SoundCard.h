#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// Whether this computer's sound plays on the receiver, and the level of what is heard.
View soundCard(AppModel& model);

} // namespace lumivar::sender::ui
