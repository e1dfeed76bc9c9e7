#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"

#include <cstdint>

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// A count per second as a whole number. The receiver's figures are a peer's, so anything, even NaN, may come.
std::int64_t wholeRate(double perSecond);

/// What the popover holds open of the live statistics.
struct SessionSections {
    Binding<bool> connection;
    Binding<bool> picture;
};

/// The session's header, and its connection and picture figures, which follow every second.
View sessionHeader(const AppModel& model);
View connectionSection(AppModel& model, Binding<bool> expanded);
View pictureCard(AppModel& model, Binding<bool> expanded);

} // namespace lumivar::sender::ui
