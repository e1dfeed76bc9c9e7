#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"

#include <cstdint>

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// A count per second as a whole number. The receiver's figures are a peer's, so anything, even NaN, may come.
std::int64_t wholeRate(double perSecond);

/// The session's header, and its figures, which follow every second; the picture card has a file of its own. A section
/// builds its rows only while it is expanded.
View sessionHeader(const AppModel& model);
View connectionSection(AppModel& model, Binding<bool> expanded);
/// Shown only with developer tools.
View resourcesSection(const AppModel& model, Binding<bool> expanded);
/// Once the receiver has said what it is.
View hardwareSection(const AppModel& model, const Welcome& welcome, Binding<bool> expanded);

} // namespace lumivar::sender::ui
