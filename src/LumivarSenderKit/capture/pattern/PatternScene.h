#pragma once

#include "LumivarSenderKit/capture/TestPattern.h"
#include "LumivarSenderKit/capture/pattern/Landscape.h"
#include "LumivarSenderKit/capture/pattern/NightSky.h"
#include "LumivarSenderKit/capture/pattern/Panel.h"
#include "LumivarSenderKit/capture/pattern/ui/Lettering.h"

#include <cstdint>
#include <vector>

namespace lumivar::sender {

/// The test pattern of one size and stage. Whatever is the same in every frame is drawn once, here. Runs on its owner's
/// queue.
class PatternScene {
public:
    PatternScene(const PatternLayout& layout, TestPattern::Stage stage, Lettering lettering);

    bool shows(Size size, const TestPattern::Stage& stage) const { return size == layout_.size && stage == stage_; }

    /// Writes the frame's rows back to back.
    void draw(std::int64_t frame, std::uint32_t* pixels);

    /// What moves in the `typical` motion.
    std::vector<Rect> movingParts() const;

private:
    /// What a frame's number decides.
    struct Pose {
        Point card;
        std::int64_t docScroll = 0;
        int counter = 0;
        std::uint32_t seed = 0;
    };

    double frameRate() const { return std::max(stage_.frameRate, 1.0); }
    Pose pose(std::int64_t frame) const;
    Rect counterArea() const;

    void drawRow(const Pose& pose, int y, Scanline& line) const;
    void drawLadder(int counter, int y, Scanline& line) const;
    void drawCounter(int counter, int y, Scanline& line) const;
    void drawDocument(std::int64_t scroll, int y, Scanline& line) const;
    void drawVideo(int y, Scanline& line) const;

    PatternLayout layout_;
    TestPattern::Stage stage_;
    Lettering lettering_;
    NightSky sky_;
    Landscape landscape_;
    Panel card_, docWindow_, videoWindow_;
    /// The video's coverage of its last rows, where the corners are; the first entry also serves all rows above.
    std::vector<std::vector<float>> videoCoverage_;
};

} // namespace lumivar::sender
