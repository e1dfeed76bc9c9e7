/*
 * Stands in for the stream's window: a test sets the fields that the queries return and reads the
 * counts and flags that the commands leave behind.
 */
#pragma once

#include "LumivarReceiverKit/window/StreamSurface.h"

#include <optional>

namespace lumivar::test {

/// A window in front and in full screen, whose desktop grants nothing by itself.
class FakeSurface final : public receiver::StreamSurface {
public:
    Kind presentation = Kind::space;
    bool key = true;
    bool onActiveSpace = true;
    bool fullScreen = true;
    bool visible = true;
    // When false, holdPointer fails and also clears a hold that stood before.
    bool grantsPointer = true;

    // Requests are counted and change nothing else: activate leaves key as it was, and the test
    // sets fullScreen itself.
    int activations = 0;
    int fullScreenRequests = 0;
    bool pointerHeld = false;
    bool keysHeld = false;
    PointF pointer;

    Kind kind() const override { return presentation; }
    bool isKey() const override { return key; }
    bool isOnActiveSpace() const override { return onActiveSpace; }
    bool isFullScreen() const override { return fullScreen; }
    bool isVisible() const override { return visible; }
    void activate() override { ++activations; }
    void askForFullScreen() override { ++fullScreenRequests; }
    PointF pointerLocation() const override { return pointer; }
    void warpPointer(PointF location) override { pointer = location; }
    void centrePointer() override {}
    // Assigns and returns in one step, so pointerHeld always matches the answer given.
    bool holdPointer() override { return pointerHeld = grantsPointer; }
    void releasePointer() override { pointerHeld = false; }
    void holdSystemKeys() override { keysHeld = true; }
    void restoreSystemKeys() override { keysHeld = false; }
};

} // namespace lumivar::test
