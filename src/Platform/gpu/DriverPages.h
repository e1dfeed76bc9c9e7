#pragma once

#include <cstddef>
#include <functional>

namespace lumivar::platform::gpu::DriverPages {

/// Runs `load`, and counts the shared objects that it brought into the process as the driver's: Vulkan's loader, its
/// drivers, and what they link, such as a software driver's shader compiler. Any thread.
void track(const std::function<void()>& load);

/// Lets go of this process's resident pages of those objects that nothing but their files back: code and constants,
/// never a page that was written. A software device runs its shader compiler only to make pipelines, yet the tens of
/// megabytes of it that the first ones touched would stay resident for good, since the compiler is never unloaded.
/// What is used again comes back from the page cache, which may meanwhile drop the rest. Answers the bytes let go.
/// Any thread; it reads the process's memory map once.
std::size_t release();

} // namespace lumivar::platform::gpu::DriverPages
