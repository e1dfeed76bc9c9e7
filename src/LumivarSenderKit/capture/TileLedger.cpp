/*
 * Decides for each tile of a frame whether it goes exactly, as BC1 or as video, from how recently
 * it changed and what the receiver holds. Planning a frame updates the change times and the BC7
 * and BC1 copies at once, while tiles that turn to video or settle are recorded only by the
 * commit. Tiles left lossy are picked up again by later frames or refinements, once they have
 * rested.
 */
#include "LumivarSenderKit/capture/TileLedger.h"

#include <algorithm>
#include <utility>

namespace lumivar::sender {

TilePlan TileLedger::planFrame(std::span<const std::uint32_t> changed, const FrameConditions& frame,
                               const MotionRules& rules) {
    ++frames_;
    // However long a slow link took over the previous frame, a tile that changed in both is still moving.
    const Duration congestionWindow =
        std::max(congestedMotionWindow, lastCongested_ ? (frame.now - *lastCongested_) * 3 / 2 : Duration::zero());
    lastCongested_ = frame.congested || frame.forceAll ? std::optional(frame.now) : std::nullopt;

    TilePlan plan(tiles_.size());
    std::vector<std::uint32_t> moving, still;
    for (std::uint32_t number = 0; number < tiles_.size(); ++number) {
        if (!changed[number] && !frame.forceAll) {
            settleIfRested(number, frame.now, rules, plan);
            continue;
        }
        Tile& tile = tiles_[number];
        (isMoving(tile, frame, congestionWindow) ? moving : still).push_back(number);
        // The old time and frame number had to last until isMoving compared them with this frame;
        // overwritten earlier, every changed tile would seem to be moving.
        tile.lastChange = frame.now;
        tile.lastFrame = frames_;
        ++plan.changed;
    }

    if (rules.motion == MotionRules::Motion::video) {
        // More still tiles than the settle limit, as when a whole window appears, go as video too.
        // A forced frame that does not open the stream stays exact however many there are.
        const bool overflows = (!frame.forceAll || frame.start) && std::ssize(still) > rules.settleLimit;
        sendAs(Copy::video, moving, plan);
        sendAs(overflows ? Copy::video : Copy::exact, still, plan);
    } else {
        // The moving tiles switch together: with a limit of 100, 100 of them stay BC7, but 101 all
        // go as BC1.
        sendAs(std::ssize(moving) > rules.bc7MotionLimit ? Copy::bc1 : Copy::exact, moving, plan);
        sendAs(Copy::exact, still, plan);
    }
    return plan;
}

TilePlan TileLedger::planRefinement(Instant now, const MotionRules& rules) const {
    TilePlan plan(tiles_.size());
    for (std::uint32_t number = 0; number < tiles_.size(); ++number)
        settleIfRested(number, now, rules, plan);
    return plan;
}

void TileLedger::commit(const TilePlan& plan) {
    for (const std::uint32_t number : plan.toVideo)
        tiles_[number].copy = Copy::video;
    for (const std::uint32_t number : plan.settled)
        tiles_[number].copy = Copy::exact;
}

std::optional<Duration> TileLedger::nextRefinement(Instant now) const {
    std::optional<Instant> oldest;
    for (const Tile& tile : tiles_)
        if (tile.copy != Copy::exact && (!oldest || tile.lastChange < *oldest)) oldest = tile.lastChange;
    if (!oldest) return std::nullopt;
    // A tile that changed 60 ms ago yields 40 ms; one that is overdue yields zero, not a negative
    // time.
    return std::max(*oldest + settleDelay - now, Duration::zero());
}

void TileLedger::resyncAll() {
    // Any lossy value would make the tiles settle; the change times stay, so those at rest are due
    // at once.
    for (Tile& tile : tiles_)
        tile.copy = Copy::bc1;
}

int TileLedger::lossyTiles() const {
    return int(std::ssize(tiles_) - std::ranges::count(tiles_, Copy::exact, &Tile::copy));
}

bool TileLedger::isMoving(const Tile& tile, const FrameConditions& frame, Duration congestionWindow) const {
    if (frame.forceAll) return false;
    const Duration rest = frame.now - tile.lastChange;
    // A lossy tile counts as moving for as long as it could not yet have settled: a change after
    // 70 ms finds an exact tile still, but a BC1 one moving.
    return rest < (tile.copy == Copy::exact ? motionWindow : settleDelay) ||
           (frame.congested && tile.lastFrame == frames_ - 1 && rest < congestionWindow);
}

void TileLedger::settleIfRested(std::uint32_t number, Instant now, const MotionRules& rules, TilePlan& plan) const {
    const Tile& tile = tiles_[number];
    if (tile.copy == Copy::exact || now - tile.lastChange < settleDelay) return;
    // Tiles beyond the limit stay lossy and wait for a later plan, lower numbers going first.
    if (std::ssize(plan.settled) >= rules.settleLimit) return;
    plan.send(number, TileFormat::bc7, GatherMode::settle);
    plan.settled.push_back(number);
}

void TileLedger::sendAs(Copy copy, std::span<const std::uint32_t> tiles, TilePlan& plan) {
    for (const std::uint32_t number : tiles) {
        if (copy != Copy::video) {
            const bool exact = copy == Copy::exact;
            plan.send(number, exact ? TileFormat::bc7 : TileFormat::bc1, exact ? GatherMode::fresh : GatherMode::bc1);
            tiles_[number].copy = copy;
        } else if (tiles_[number].copy == Copy::video) {
            // It gets no mark, so the receiver hears nothing of it.
            plan.referenceOnly.push_back(number);
        } else {
            plan.send(number, TileFormat::video, GatherMode::referenceOnly);
            plan.toVideo.push_back(number);
        }
    }
}

} // namespace lumivar::sender
