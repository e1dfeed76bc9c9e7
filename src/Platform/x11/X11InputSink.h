/*
 * Turns input calls into requests on its own X connection, which is null where input cannot be
 * posted; the calls then do nothing.
 */
#pragma once

#include "Platform/input/InputSink.h"
#include "Platform/x11/X11Connection.h"

#include <memory>

namespace lumivar::platform {

/// Posts input to an X11 desktop through XTest.
class X11InputSink final : public InputSink {
public:
    X11InputSink();

    bool isAvailable() const override { return connection_ != nullptr; }
    std::optional<Point> pointerLocation() override;
    void movePointer(Point location) override;
    // Buttons 0, 1 and 2 become X's 1, 3 and 2, and 3 becomes 8, past the wheel's 4 to 7. A
    // negative one is ignored.
    void setButton(int button, bool down) override;
    void scroll(int horizontal, int vertical) override;
    void setKey(KeyCode key, bool down) override;
    void setCapsLock(bool on) override;

private:
    template <class Request>
    void send(Request request);

    std::unique_ptr<X11Connection> connection_;
};

} // namespace lumivar::platform
