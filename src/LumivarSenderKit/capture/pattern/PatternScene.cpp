/*
 * Composes the picture from its layers. `draw` turns the frame number into a pose and moves the
 * sky and the landscape to that moment before it shares out the rows; from then on the tasks only
 * read the scene, and each writes rows of its own. Nothing is carried over from one frame's motion
 * to the next, so frames may be drawn in any order. `movingParts` has to agree with what `pose`
 * and the drawing methods animate.
 */
#include "LumivarSenderKit/capture/pattern/PatternScene.h"

#include "Base/WorkerPool.h"
#include "LumivarSenderKit/capture/pattern/Noise.h"

#include <utility>

namespace lumivar::sender {
namespace {

constexpr int counterDigits = 6;
constexpr int counterPeriod = 1'000'000;
constexpr int rowsPerTask = 16;
/// In units a second.
constexpr double cardSpeed = 0.35;
constexpr double scrollSpeed = 0.12;

bool spansRow(const Rect& area, int y) {
    return y >= area.y && y < area.bottom();
}

} // namespace

PatternScene::PatternScene(const PatternLayout& layout, TestPattern::Stage stage, Lettering lettering)
    : layout_(layout), stage_(std::move(stage)), lettering_(std::move(lettering)), sky_(layout),
      landscape_(layout.body(layout.video)), card_(layout, layout.card.size(), Panel::Kind::glass),
      docWindow_(layout, layout.doc.size(), Panel::Kind::window),
      videoWindow_(layout, layout.video.size(), Panel::Kind::window) {
    const auto [width, height] = layout.video.size();
    // The title bar takes up the top corners, so only the bottom ones cut into the video. The
    // first of these radius + 1 rows lies above the curve and is fully covered, so it can stand
    // for all higher rows.
    for (int y = height - layout.radius - 1; y < height; ++y) {
        auto& row = videoCoverage_.emplace_back(width);
        for (int x = 0; x < width; ++x)
            row[x] = clampToUnit(0.5f - distanceOutside({0, 0, double(width), double(height)}, layout.radius, x, y));
    }
}

void PatternScene::draw(std::int64_t frame, std::uint32_t* pixels) {
    const Pose now = pose(frame);
    const auto seconds = float(double(frame) / frameRate());
    sky_.setTime(stage_.motion == TestPattern::Motion::full ? seconds : 0);
    landscape_.setTime(seconds, now.counter);

    const Size size = layout_.size;
    WorkerPool::shared().forEach((size.height + rowsPerTask - 1) / rowsPerTask, [&](std::size_t task) {
        // One line serves all rows of a task in turn; nothing of the previous row shows, because
        // the sky overwrites it.
        Scanline line(size.width);
        const int first = int(task) * rowsPerTask;
        for (int y = first; y < std::min(first + rowsPerTask, size.height); ++y) {
            drawRow(now, y, line);
            line.finish(y, now.seed, pixels + std::size_t(y) * size.width);
        }
    });
}

// Holds for any motion but full, in which the card and the sky move too. Whatever else comes to
// move has to be added here, or its changes go unreported.
std::vector<Rect> PatternScene::movingParts() const {
    constexpr int fringe = 2;
    std::vector parts{counterArea(), layout_.ladder, layout_.doc, layout_.video};
    for (Rect& part : parts)
        part = Rect::between(part.x - fringe, part.y - fringe, part.right() + fringe, part.bottom() + fringe);
    return parts;
}

// At a unit of 1080 and 60 frames a second, 0.12 units a second are 2.16 pixels a frame, rounded
// to 2. The minimum of 1 keeps small pictures moving.
PatternScene::Pose PatternScene::pose(std::int64_t frame) const {
    // Whole pixels a frame, so that any unevenness that shows is the stream's.
    const auto travelled = [&](double speed) { return frame * std::max(layout_.pixels(speed / frameRate()), 1); };
    Pose pose{
        .card = layout_.card.origin(), .docScroll = travelled(scrollSpeed), .counter = int(frame % counterPeriod)};
    if (stage_.motion == TestPattern::Motion::full) {
        // With a picture 1920 wide and a card of 799, x runs from -799 to 1919, so the card jumps
        // back only while it is out of sight.
        pose.card.x = int(travelled(cardSpeed) % (layout_.size.width + layout_.card.width)) - layout_.card.width;
        pose.seed = std::uint32_t(frame);
    }
    return pose;
}

Rect PatternScene::counterArea() const {
    const Size digit = lettering_.digitSize();
    return {layout_.caption.x + lettering_.caption.size.width, layout_.caption.y, counterDigits * digit.width,
            digit.height};
}

// The order decides what hides what: the card slides over the caption and the counter but beneath
// both windows.
void PatternScene::drawRow(const Pose& pose, int y, Scanline& line) const {
    sky_.draw(y, line);
    if (spansRow(layout_.ladder, y)) drawLadder(pose.counter, y, line);
    line.over(lettering_.caption.row(y - layout_.caption.y), layout_.caption.x);
    if (spansRow(counterArea(), y)) drawCounter(pose.counter, y, line);

    card_.draw(pose.card, y, line);
    line.over(lettering_.card.row(y - pose.card.y), pose.card.x);

    docWindow_.draw(layout_.doc.origin(), y, line);
    if (spansRow(layout_.body(layout_.doc), y)) drawDocument(pose.docScroll, y, line);

    videoWindow_.draw(layout_.video.origin(), y, line);
    if (spansRow(layout_.body(layout_.video), y)) drawVideo(y, line);
}

void PatternScene::drawLadder(int counter, int y, Scanline& line) const {
    constexpr int afterglowFrames = 11;
    const Rect& ladder = layout_.ladder;
    const int cells = int(std::lround(frameRate()));
    const double slot = double(ladder.width) / cells;

    for (int i = 0; i < cells; ++i) {
        // Adding `cells` keeps the remainder from going negative. With 60 cells and a counter of
        // 121, cell 1 has age 0 and is fully lit, and cell 59 has age 2 and glows at 0.26.
        const int age = (counter % cells - i + cells) % cells;
        const float lit = age == 0 ? 1 : age <= afterglowFrames ? 0.5f * std::exp(float(-age) / 3) : 0;
        const RGB color = mix({150, 170, 210}, {200, 255, 215}, lit);
        const RectF cell{ladder.x + (i + 0.14) * slot, double(ladder.y), 0.72 * slot, double(ladder.height)};
        for (int x = int(cell.x); x < cell.right(); ++x) {
            const float inside = 0.5f - distanceOutside(cell, 0.35 * std::min(cell.width, cell.height), x, y);
            line.blend(x, color, clampToUnit(inside) * (0.14f + 0.86f * lit));
        }
    }
}

void PatternScene::drawCounter(int counter, int y, Scanline& line) const {
    const Rect area = counterArea();
    const int cell = lettering_.digitSize().width;
    // Goes from right to left, as the remainder yields the last digit first; places left over show
    // zeros, so 121 appears as 000121.
    for (int place = counterDigits - 1; place >= 0; --place, counter /= 10)
        line.over(lettering_.digits.row(y - area.y).subspan(counter % 10 * cell, cell), area.x + place * cell);
}

void PatternScene::drawDocument(std::int64_t scroll, int y, Scanline& line) const {
    const Rect body = layout_.body(layout_.doc);
    // The text is invisible in the first and last rows of the body and reaches full strength 0.03
    // units further in, which hides where lines enter and leave.
    const float fade = smoothStep(float(std::min(y - body.y, body.bottom() - 1 - y) / (0.03 * layout_.unit)));
    line.over(lettering_.doc.row(int((y - body.y + scroll) % lettering_.doc.size.height)), body.x, fade);
}

void PatternScene::drawVideo(int y, Scanline& line) const {
    // With a radius of 17 there are 18 coverage rows. If the window's bottom is 1026, rows 1008 to
    // 1025 use 0 to 17, and higher ones come out negative and fall back to 0.
    const int cornerRow = y - layout_.video.bottom() + int(videoCoverage_.size());
    landscape_.draw(y, videoCoverage_[std::max(cornerRow, 0)], line);
}

} // namespace lumivar::sender
