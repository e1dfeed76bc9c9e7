#pragma once

/// How the process of the display role begins and ends. Main thread.
namespace lumivar::receiver::ReceiverLaunch {

[[noreturn]] void run();

/// Ends this process in such a way that the app starts again.
[[noreturn]] void relaunch();

} // namespace lumivar::receiver::ReceiverLaunch
