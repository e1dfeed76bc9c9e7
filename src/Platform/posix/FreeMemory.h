#pragma once

namespace lumivar::platform {

/// Gives the pages that the allocator holds free back to the system. A session's large buffers are made and freed on
/// many threads, each with an arena of its own, and the allocator keeps what was freed there for the next time; over
/// many sessions that grows the process. Any thread; it takes milliseconds.
void giveBackFreeMemory();

} // namespace lumivar::platform
