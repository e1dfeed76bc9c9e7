#pragma once

#include "Base/Clock.h"
#include "LumivarCore/wire/TileRun.h"
#include "LumivarSenderKit/capture/kernels/TileKernels.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace lumivar::sender {

/// How the tiles that keep changing travel.
struct MotionRules {
    enum class Motion : std::uint8_t { bc1, video };

    Motion motion = Motion::bc1;
    /// The most tiles that settle with one frame. With `video`, also the most that may change once and stay tiles.
    std::int64_t settleLimit = std::numeric_limits<std::int64_t>::max();
    /// With `bc1`: while no more tiles than this move, they stay BC7.
    std::int64_t bc7MotionLimit = 0;
};

struct FrameConditions {
    Instant now;
    /// Every tile is sent, changed or not.
    bool forceAll = false;
    /// The link is behind.
    bool congested = false;
    /// This forced frame opens the stream, so it may go as video.
    bool start = false;
};

/// What one frame does with each tile.
struct TilePlan {
    explicit TilePlan(std::size_t tiles) : marks(tiles), modes(tiles) {}

    /// A `tileMark` for each tile that the receiver hears of.
    std::vector<std::uint32_t> marks;
    std::vector<GatherMode> modes;
    /// Tiles that the video already covers; only their reference follows the picture.
    std::vector<std::uint32_t> referenceOnly;
    std::vector<std::uint32_t> toVideo;
    std::vector<std::uint32_t> settled;
    int changed = 0;

    void send(std::uint32_t tile, TileFormat format, GatherMode mode) {
        marks[tile] = tileMark(format);
        modes[tile] = mode;
    }
};

/// Remembers what the receiver holds of each tile, and decides how each travels next.
///
/// The eye forgives a coarse picture while it moves, and the link needs that. So a tile that keeps changing goes
/// cheaply, and settles, that is, is sent again exactly, once it has come to rest. A plain value.
class TileLedger {
public:
    /// A tile that changes again within this is moving.
    static constexpr Duration motionWindow = 50ms;
    /// The same on a link that is behind, where frames are further apart.
    static constexpr Duration congestedMotionWindow = 500ms;
    static constexpr Duration settleDelay = 100ms;

    explicit TileLedger(int tiles) : tiles_(tiles) {}

    /// `changed` is not 0 for each tile that differs from its reference.
    TilePlan planFrame(std::span<const std::uint32_t> changed, const FrameConditions& frame, const MotionRules& rules);
    TilePlan planRefinement(Instant now, const MotionRules& rules) const;
    /// The plan has become a frame.
    void commit(const TilePlan& plan);

    /// The time until a tile may settle; none while all are exact.
    std::optional<Duration> nextRefinement(Instant now) const;
    /// Forgets what the receiver holds, so that the whole picture settles again.
    void resyncAll();
    int lossyTiles() const;

private:
    enum class Copy : std::uint8_t { exact, bc1, video };

    struct Tile {
        Copy copy = Copy::exact;
        /// The clock's beginning stands for never.
        Instant lastChange;
        std::int64_t lastFrame = -2;
    };

    bool isMoving(const Tile& tile, const FrameConditions& frame, Duration congestionWindow) const;
    void settleIfRested(std::uint32_t tile, Instant now, const MotionRules& rules, TilePlan& plan) const;
    void sendAs(Copy copy, std::span<const std::uint32_t> tiles, TilePlan& plan);

    std::vector<Tile> tiles_;
    std::int64_t frames_ = 0;
    /// When the previous frame was made, if it was congested or forced.
    std::optional<Instant> lastCongested_;
};

} // namespace lumivar::sender
