#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// The receiver's panel brightness: following this computer's, with an offset between the two, or a level of its own.
/// This computer's own level moves here too; the session carries it to the receiver.
View brightnessCard(AppModel& model);

} // namespace lumivar::sender::ui
