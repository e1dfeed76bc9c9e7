#pragma once

#include "Base/Clock.h"

#include <algorithm>
#include <optional>

namespace lumivar::platform {

/// How long ago somebody last used this computer's keyboard and mouse, in whatever window. An answer is absent when
/// nobody has since the app began to watch. Main queue.
class InputIdle {
public:
    virtual ~InputIdle() = default;

    /// A key press, modifiers included.
    virtual std::optional<Duration> sinceKey() const = 0;
    /// A movement, a button press or scrolling.
    virtual std::optional<Duration> sincePointer() const = 0;

    std::optional<Duration> sinceAnyInput() const {
        const auto key = sinceKey();
        const auto pointer = sincePointer();
        if (key && pointer) return std::min(*key, *pointer);
        return key ? key : pointer;
    }
};

} // namespace lumivar::platform
