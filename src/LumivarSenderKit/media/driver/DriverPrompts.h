#pragma once

#include "LumivarCore/services/Alert.h"

#include <string>

/// The user texts of the microphone driver's setup, in the shown language. Any thread.
namespace lumivar::sender::DriverPrompts {

/// What the user is asked before anything touches the system. `notLoaded`: the driver file is there but its device is
/// not; `name`: the driver's.
Alert confirmation(bool carried, bool notLoaded, bool update, const std::string& name);

/// A job that failed, with the action in English and what the job wrote.
std::string jobFailed(const std::string& action, const std::string& errors);

/// A download or a check that failed, with its description; the maker's page has opened.
std::string downloadFailed(const std::string& description);

/// How to remove the carried driver by hand from the driver folder, when the removal failed.
std::string removeByHand(const std::string& name, const std::string& file, const std::string& folder);

} // namespace lumivar::sender::DriverPrompts
