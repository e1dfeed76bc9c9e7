#pragma once

namespace lumivar::sender {

enum class HandoverOutcome {
    switched, ///< The stream runs over the new link.
    stayed,   ///< The move failed before the switch, and cost the stream nothing.
    lost,     ///< It failed after the old link was given up; the session ends.
};

} // namespace lumivar::sender
