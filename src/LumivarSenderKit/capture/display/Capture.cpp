/*
 * Opens a screen stream for one display and passes its pictures on as captured frames, all on a
 * single queue. A display that is not there yet is looked for again on a timer, and the completion
 * hears of success, an error or the last look's failure. Stream, timer and callbacks are touched
 * on that queue only, which takes the place of a lock.
 */
#include "LumivarSenderKit/capture/display/Capture.h"

#include "Base/SerialQueue.h"

namespace lumivar::sender {
namespace {

constexpr Duration minimumFrameInterval = fromSeconds(1.0 / 120);
constexpr Duration lookInterval = 150ms;
// Twenty looks 150 ms apart: the first is immediate, the last comes after 2.85 s, and failure is
// reported at 3 s.
constexpr int mostLooks = 20;

} // namespace

Capture::Capture(CaptureTarget target, platform::ScreenSource& screen, QueueRef queue)
    : target_(std::move(target)), screen_(screen),
      queue_(queue ? std::move(queue) : std::make_shared<SerialQueue>("lumivar.capture")) {}

Capture::~Capture() {
    // Teardown runs on the queue so that it cannot overlap a callback. The timer must go too,
    // since its closure holds a bare pointer to this object.
    queue_->sync([this] {
        lifetime_.renew();
        nextLook_.cancel();
        stream_.reset();
    });
}

void Capture::start(Completion completion) {
    queue_->post(lifetime_.guard([this, completion = std::move(completion)] { open(0, completion); }));
}

void Capture::stop() {
    queue_->sync([this] { stream_.reset(); });
}

void Capture::open(int look, Completion completion) {
    if (look == mostLooks) return completion("Display not offered by the desktop's screen capture");

    platform::ScreenRequest request{target_.displayID, toSize(target_.size), target_.crop, minimumFrameInterval};
    // The streamer encodes the rows that are in while the rest is read.
    request.whileReading = true;
    // This reads the stream's figures through the member, so no frame may be delivered before the
    // assignment below is done.
    request.onFrame = [this](PixelBuffer picture, std::vector<Rect> changed) {
        captured.tick(queue_->now());
        if (onFrame)
            onFrame({std::move(picture), std::move(changed), stream_->readTime(), Clock::now(), stream_->arrival()});
    };
    request.onStop = [this](const std::string& reason) {
        if (onStop) onStop(reason);
    };
    request.onEndedByUser = [this] {
        if (onEndedByUser)
            onEndedByUser();
        else if (onStop)
            onStop("the desktop's user ended it");
    };
    try {
        stream_ = screen_.open(std::move(request), queue_);
    } catch (const platform::ScreenError& error) {
        // A thrown error ends the search at once; only a null stream leads to another look.
        return completion(error.what());
    }

    if (stream_) return completion(std::nullopt);
    nextLook_ = queue_->after(lookInterval, [this, look, completion] { open(look + 1, completion); });
}

} // namespace lumivar::sender
