#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"
#include "LumivarSenderKit/capture/HighRefresh.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// What became of streaming at 120 frames a second, in a line.
std::string highRefreshNote(const HighRefresh::Verdict& verdict);

/// How the receiver's panel is used and how the picture travels: the frame rates and the smoothing always, and, while
/// it is expanded, the stream's size and, with developer tools, how each part of it is sent.
View pictureCard(AppModel& model, Binding<bool> expanded);

} // namespace lumivar::sender::ui
