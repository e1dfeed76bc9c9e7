#pragma once

#include <functional>

/// From the role's entry to the end of the process. Main thread.
namespace lumivar::sender::SenderLaunch {

/// `beforeRun`, if there is one, is called once the toolkit is up and before the app is, except in a one-off launch.
[[noreturn]] void run(const std::function<void()>& beforeRun = {});

} // namespace lumivar::sender::SenderLaunch
