#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/settings/SenderSettings.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// How the receiver's panel is used, and, while it mirrors, whose shape the picture takes.
Views roleRows(SenderSettings& settings, const std::string& mac, const std::string& receiver, RowControls controls);

} // namespace lumivar::sender::ui
