#pragma once

#include "Base/Clock.h"

#include <atomic>
#include <optional>

namespace lumivar {

/// How many rows of a picture that is still being read are in, from the top. The reading thread advances it; others
/// wait on it, and see the rows before that point as they were written.
class PictureArrival {
public:
    /// The reading's clock starts here.
    explicit PictureArrival(int rows) : rows_(rows), began_(Clock::now()) {}

    int rows() const { return rows_; }

    /// Blocks until at least the first `rows` are in, or all when there are fewer, and tells how many are. None when
    /// the reading failed, which leaves the rest of the picture as it was.
    std::optional<int> waitFor(int rows) const;
    bool waitForAll() const { return waitFor(rows_).has_value(); }

    /// How long the reading took, and when it ended on the system clock: once `waitForAll` has returned true.
    Duration readTime() const { return ended_ - began_; }
    Instant ended() const { return ended_; }

    /// On the reading thread: the first `rows` are in. All of them end the reading.
    void advance(int rows);
    /// The rest will not come.
    void fail();

private:
    static constexpr int failed = -1;

    const int rows_;
    const Instant began_;
    /// Written before the last rows are published, and read only after them.
    Instant ended_{};
    std::atomic<int> arrived_ = 0;
};

} // namespace lumivar
