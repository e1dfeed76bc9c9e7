/*
 * Holds the state of what is drawn over the stream and hands the renderer a new list when that
 * changes. The setters store their value and end in update(), which samples the animations at a
 * single moment, gathers the visible layers and compares them with those last shown. While
 * something is animating, a ticker calls update() again; it stops by itself once all is at rest.
 */
#include "LumivarReceiverKit/window/overlays/StreamOverlays.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/MachineFacts.h"
#include "LumivarReceiverKit/render/RenderGeometry.h"

namespace lumivar::receiver {

namespace {

constexpr Duration tickInterval = fromSeconds(1.0 / 60);
constexpr Duration fallAsleep = 500ms;
constexpr Duration wakeUp = 150ms;
constexpr Duration noticeFade = 250ms;
// Up within 270 ms, steady until 3960 ms, then gone by 4500 ms.
constexpr Animation::Pulse passingNotice{4500ms, 0.06, 0.88};
constexpr Animation::Pulse passingBanner{3500ms, 0.08, 0.85};

std::optional<Overlay> blackOut(const ViewLayout& layout, double opacity) {
    // One black pixel is enough, as the overlay's frame stretches it over the whole view.
    static const auto black = std::make_shared<const OverlayImage>(OverlayImage{{1, 1}, {0xFF000000}});
    if (opacity <= 0) return std::nullopt;
    return Overlay{black, layout.toPixels(RectF::of(layout.points())), static_cast<float>(opacity)};
}

} // namespace

StreamOverlays::StreamOverlays(Queue& main, const StreamWindowCallbacks& callbacks, std::function<void(Overlays)> show)
    : main_(main), show_(std::move(show)), hud_(main, callbacks, [this] { update(); }) {}

void StreamOverlays::setLayout(const ViewLayout& layout) {
    layout_ = layout;
    hud_.setLayout(layout);
    update();
}

void StreamOverlays::setContentPixels(PixelSize pixels) {
    contentPixels_ = {static_cast<double>(pixels.width), static_cast<double>(pixels.height)};
    update();
}

void StreamOverlays::moveCursor(CursorPosition position) {
    cursor_.position = position;
    update();
}

void StreamOverlays::setCursorImage(const CursorImage& image) {
    cursor_.setImage(image);
    update();
}

void StreamOverlays::suppressCursor(bool suppressed) {
    cursor_.suppressed = suppressed;
    update();
}

void StreamOverlays::setSleepCover(bool covered, bool animated) {
    // The move starts from the present opacity, so waking halfway through falling asleep does not
    // jump. Without animation the duration is zero and the new value holds at once.
    sleepCover_.moveTo(covered ? 1 : 0, !animated ? 0s : covered ? fallAsleep : wakeUp, main_.now());
    update();
}

void StreamOverlays::showBanner() {
    const std::string& name = ComputerName::current();
    banner_.setText({L10n::t("Control + ← → switches to " + name + "'s desktop · right-click for the menu",
                             "Control + ← → 키로 " + name + "의 데스크톱으로 전환 · 오른쪽 클릭으로 메뉴 열기")});
    banner_.opacity.pulse(passingBanner, main_.now());
    update();
}

void StreamOverlays::showNotice(Notice notice) {
    notice_.setText(std::move(notice));
    notice_.opacity.moveTo(1, noticeFade, main_.now());
    update();
}

void StreamOverlays::fadeNoticeOut() {
    // The text stays, so it can still be read while it fades.
    notice_.opacity.moveTo(0, noticeFade, main_.now());
    update();
}

void StreamOverlays::showPassingNotice(Notice notice) {
    notice_.setText(std::move(notice));
    // A pulse starts from 0 even if a notice is already showing, unlike the move in showNotice().
    notice_.opacity.pulse(passingNotice, main_.now());
    update();
}

// Cursor, banner and notice vanish at once, while the heads-up display is told to fade. The sleep
// cover stays as it is.
void StreamOverlays::withdraw() {
    cursor_.suppressed = true;
    banner_.opacity.set(0);
    notice_.opacity.set(0);
    hud_.fadeOut();
    update();
}

RectF StreamOverlays::picturePixels() const {
    // Before the stream's size is known its width is 0, and the cursor layer then yields nothing.
    if (contentPixels_.empty()) return {};
    const SizeF view{static_cast<double>(layout_.pixels.width), static_cast<double>(layout_.pixels.height)};
    return RenderGeometry::aspectFit(contentPixels_, RectF::of(view));
}

void StreamOverlays::update() {
    const Instant now = main_.now();
    Overlays overlays;
    // Absent layers are skipped, and the rest keep this order in the list.
    for (const auto& layer :
         {cursor_.overlay(picturePixels(), contentPixels_.width), blackOut(layout_, sleepCover_.at(now)),
          banner_.overlay(layout_, now), notice_.overlay(layout_, now), hud_.overlay(now)})
        if (layer) overlays.push_back(*layer);
    // shown_ is assigned before the call. A tick that changes nothing does not reach the renderer.
    if (overlays != shown_) show_(shown_ = std::move(overlays));

    const bool animating = sleepCover_.isRunning(now) || banner_.opacity.isRunning(now) ||
                           notice_.opacity.isRunning(now) || hud_.isAnimating(now);
    // An animation stops running at its last key frame, so the update that cancels the ticker has
    // already shown the final value. A pending ticker is left alone, or frequent cursor moves
    // would keep putting off its next tick.
    if (!animating)
        ticker_.cancel();
    else if (!ticker_.pending())
        ticker_ = main_.every(tickInterval, [this] { update(); });
}

} // namespace lumivar::receiver
