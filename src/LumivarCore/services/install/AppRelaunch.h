#pragma once

#include "Platform/posix/Files.h"

#include <vector>

namespace lumivar::AppRelaunch {

/// Opens the app once this process has ended, which it should do soon. The new copy is not the launch agent's, even if
/// this one is. Throws `std::system_error`.
void openWhenThisEnds(const platform::Path& app, const std::vector<std::string>& options = {});

/// Opens the app now, beside this process, which may end before it without taking it along: the new copy is not the
/// launch agent's either. Throws `std::system_error`.
void openNow(const platform::Path& app);

/// Runs a shell script once this process has ended. Values reach it only as its positional parameters, so none can
/// become a command. Throws `std::system_error`.
void runWhenThisEnds(const std::string& script, const std::vector<std::string>& parameters);

} // namespace lumivar::AppRelaunch
