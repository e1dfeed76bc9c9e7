#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/updates/Updates.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// What the footer's update button says while the app updates itself, such as "Updating… 45%".
std::string updateButtonTitle(const Updates::Activity& activity);

/// The settings card's line on the last check or the update under way; none when there is nothing to tell.
std::optional<std::string> updateStatus(const Updates& updates);

/// Only while an update waits for the lid or the end of the session, or an available one failed to install.
View updateCard(const Updates& updates);
/// Offers an available update and shows how far it has come.
View updateButton(Updates& updates);
/// The settings page's card: the daily check, how the last one came out, and "Update" or "Check Now".
View updatesSettingsCard(Updates& updates);

} // namespace lumivar::sender::ui
