#pragma once

#include <mutex>

namespace lumivar::sender {

/// Bounds the camera frames that wait to be decoded. After an overflow every frame up to the next key frame that fits
/// is refused, since frames between would only decode into damage. The main queue admits; the camera's queue takes
/// frames out.
class CameraBacklog {
public:
    /// Frames that may wait at once.
    static constexpr int limit = 4;

    /// Whether the frame may wait.
    bool admit(bool keyFrame);
    /// One admitted frame has been handled.
    void leave();

private:
    std::mutex mutex_;
    int waiting_ = 0;
    bool skipping_ = false;
};

} // namespace lumivar::sender
