#pragma once

#include "Base/Clock.h"
#include "Base/Timer.h"

#include <optional>

namespace lumivar::sender {

class SessionContext;
class SessionLink;

/// Keeps the receiver's panel as bright as this computer's, or at the level that the user fixed. Main queue.
class ReceiverBrightness {
public:
    ReceiverBrightness(SessionContext& context, SessionLink& link) : context_(context), link_(link) {}

    void start();
    /// Sends the brightness when it has changed enough to be seen.
    void update();
    /// Sends it even when it has not changed, for other options or a new link.
    void resend();

private:
    double offsetStops() const;
    void lookEvery(Duration interval);

    SessionContext& context_;
    SessionLink& link_;
    std::optional<double> sent_;
    Timer looks_;
    Duration interval_{};
};

} // namespace lumivar::sender
