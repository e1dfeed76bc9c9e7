#pragma once

#include <array>

struct spa_pod;
struct spa_pod_builder;

namespace lumivar::platform {

/// The largest cursor, in pixels each way, that a buffer's metadata has room for.
constexpr int largestCastCursor = 1024;

/// What a reader of a screen cast asks of the buffers once the format is agreed: how many, in which memory, and the
/// metadata that rides along with each (its header, the damaged areas and the cursor). A cast's buffers are made for
/// the first reader that links to it and shared by the readers that follow, so every reader of one cast asks the
/// same: a later one that asks for the cursor gets none if the first did not.
std::array<const spa_pod*, 4> castBufferParameters(spa_pod_builder& builder, bool dmabuf);

} // namespace lumivar::platform
