/*
 * Paints test pattern frames into a few reused pixel buffers. A request first finds or builds the
 * scene for its size and stage, then takes a slot, whose number picks the buffer that the scene
 * fills. The finished picture is handed out together with its slot. Without a scene or a free slot
 * there is no frame.
 */
#include "LumivarSenderKit/capture/pattern/DrawnTestPattern.h"

#include "LumivarSenderKit/capture/BufferSlots.h"
#include "LumivarSenderKit/capture/pattern/PatternScene.h"

#include <array>

namespace lumivar::sender {
namespace {

class DrawnTestPattern final : public TestPattern {
public:
    std::optional<PixelBuffer> render(Size size, std::int64_t frame, const Stage& stage) override {
        PatternScene* const scene = sceneFor(size, stage);
        const BufferSlots::Slot slot = scene ? slots_.take(Duration::zero()) : nullptr;
        if (!slot) return std::nullopt;

        auto& pixels = frames_[*slot];
        if (!pixels) pixels = std::make_shared<std::vector<std::uint32_t>>();
        // The buffers are kept between frames, so this allocates only when a slot is new or the
        // picture has grown.
        pixels->resize(std::size_t(size.width) * size.height);
        scene->draw(frame, pixels->data());

        const std::size_t bytesPerRow = size.width * PixelBuffer::bytesPerPixel;
        const Bytes bytes(pixels, {reinterpret_cast<const std::uint8_t*>(pixels->data()), bytesPerRow * size.height});
        return PixelBuffer{BufferSlots::holding(slot, bytes), size, bytesPerRow};
    }

    std::optional<std::vector<Rect>> changedRects(Size size, const Stage& stage) override {
        const PatternScene* const scene = stage.motion == Motion::typical ? sceneFor(size, stage) : nullptr;
        return scene ? std::optional(scene->movingParts()) : std::nullopt;
    }

private:
    static constexpr std::size_t mostFramesHeld = 4;

    PatternScene* sceneFor(Size size, const Stage& stage) {
        if (scene_ && scene_->shows(size, stage)) return &*scene_;
        // With the old scene dropped first, a failure below leaves none behind, and the next call
        // tries again.
        scene_.reset();
        const PatternLayout layout(size);
        // `Landscape` takes a remainder by the width of this area, so a picture too small to have
        // one is turned down here.
        if (layout.body(layout.video).empty()) return nullptr;
        auto lettering = Lettering::make(layout, stage.caption, stage.motion == Motion::full);
        return lettering ? &scene_.emplace(layout, stage, std::move(*lettering)) : nullptr;
    }

    std::optional<PatternScene> scene_;
    BufferSlots slots_{mostFramesHeld};
    std::array<std::shared_ptr<std::vector<std::uint32_t>>, mostFramesHeld> frames_;
};

} // namespace

std::unique_ptr<TestPattern> makeTestPattern() {
    return Lettering::isAvailable() ? std::make_unique<DrawnTestPattern>() : nullptr;
}

} // namespace lumivar::sender
