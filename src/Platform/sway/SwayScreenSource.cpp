/*
 * Streams the pictures of one sway output through wlroots' screen copy. open gives each Stream its
 * own compositor connection, and the Stream then runs a cycle: capture asks for a frame, offered
 * and offersDone choose a buffer and ask for the copy, damaged gathers the changed rectangles, and
 * ready builds a frame and plans the next capture. Only one copy is under way at a time, so
 * picture_ and offer_ stay unchanged while a frame is built from them. A failure ends the cycle
 * through stop.
 */
#include "Platform/sway/SwayScreenSource.h"

#include "Base/Lifetime.h"
#include "Base/Log.h"
#include "Platform/posix/ReadWatch.h"
#include "Platform/screen/CastFrameBuilder.h"
#include "Platform/sway/SwayCompositor.h"
#include "Platform/sway/WlrProtocols.h"

#include <wayland-client.h>

#include <atomic>

namespace lumivar::platform {
namespace {

// The shared memory formats whose four bytes a pixel we read: in memory, blue first, or red first.
constexpr std::uint32_t blueFirstFormats[] = {WL_SHM_FORMAT_XRGB8888, WL_SHM_FORMAT_ARGB8888};
// These format names run from the highest byte of a little-endian word to the lowest, so XBGR has
// red first in memory.
constexpr std::uint32_t redFirstFormats[] = {WL_SHM_FORMAT_XBGR8888, WL_SHM_FORMAT_ABGR8888};

bool among(std::uint32_t format, std::span<const std::uint32_t> formats) {
    return std::ranges::find(formats, format) != formats.end();
}

} // namespace

/// One output's frames: ask for a copy, take what sway offers into a picture of ours, and build a frame of it once it
/// is ready. The first copy is taken at once, every later one when sway has drawn something new. Its queue.
class SwayScreenSource::Stream final : public ScreenStream {
public:
    // The builder's callback goes through the queue, so a returned buffer is dealt with in
    // released as a task of its own and not inside whichever code let go of it.
    Stream(ScreenRequest request, QueueRef queue, std::unique_ptr<SwayCompositor> compositor, wl_output* output,
           std::string name)
        : request_(std::move(request)), queue_(std::move(queue)), compositor_(std::move(compositor)), output_(output),
          name_(std::move(name)),
          builder_(request_.size, request_.crop,
                   [this, guard = lifetime_.guard([this] { released(); })] { queue_->post(guard); }) {
        watch_ =
            std::make_unique<ReadWatch>(compositor_->descriptor(), queue_, lifetime_.guard([this] { readable(); }));
        capture();
    }

    ~Stream() override {
        // Watching ends first, so that no event arrives for a frame that is being destroyed. The
        // frame and the picture go while compositor_ still holds their connection open.
        watch_.reset();
        if (frame_) wlr::destroy(frame_);
        picture_.reset();
    }

    Duration readTime() const override { return readTime_; }

private:
    static const wlr::ScreencopyFrameListener listener;

    // An offer that passed the checks in offered. Its sides are at most 16384 and its stride at
    // most 131072, so the signed fields hold them.
    struct Offer {
        std::uint32_t format = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
        std::int32_t stride = 0;
    };

    void readable() {
        if (!compositor_->dispatch()) stop("sway: the connection to the compositor broke");
    }

    // Begins one cycle. It must run only when no frame is pending, since frame_ is overwritten
    // without being destroyed. The old offer is dropped because the output may have changed its
    // size since.
    void capture() {
        frame_ = wlr::captureOutput(compositor_->screencopy(), true, output_);
        wlr::listen(frame_, &listener, this);
        offer_.reset();
        compositor_->flush();
    }

    void offered(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t stride) {
        // The first format that we can read wins; later offers for the same frame are ignored.
        if (offer_ || (!among(format, blueFirstFormats) && !among(format, redFirstFormats))) return;
        // A peer's numbers, here the compositor's, are checked before they size anything.
        if (width == 0 || height == 0 || width > 16384 || height > 16384 || stride < width * 4 || stride > width * 8)
            return;
        offer_ = Offer{format, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                       static_cast<std::int32_t>(stride)};
    }

    void offersDone() {
        if (!offer_) return stop("sway offers the picture of " + name_ + " in no shared memory format that we read");
        try {
            // The buffer is reused from frame to frame and replaced only when format, size or
            // stride changes. The old one is freed before the new one is made, so the two are not
            // held together.
            if (!picture_ || !picture_->fits(offer_->format, offer_->width, offer_->height, offer_->stride)) {
                picture_.reset();
                picture_.emplace(compositor_->shm(), offer_->format, offer_->width, offer_->height, offer_->stride);
                builder_.setSource({offer_->width, offer_->height});
                // A new buffer holds nothing of the screen yet, so it needs a copy that does not
                // wait for damage.
                whole_ = true;
            }
        } catch (const std::exception& failure) {
            return stop(std::string("sway: no memory for the picture: ") + failure.what());
        }
        // Starts both the read time, taken in ready, and the interval that next keeps.
        asked_ = Clock::now();
        // The first copy is taken at once: a still output would never be drawn anew.
        if (std::exchange(whole_, false))
            wlr::copy(frame_, picture_->buffer());
        else
            wlr::copyWithDamage(frame_, picture_->buffer());
        compositor_->flush();
    }

    void damaged(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
        // Values are capped at 65536, so each fits an int and the sum of a position and a length
        // cannot overflow.
        const auto clamped = [](std::uint32_t value) { return static_cast<int>(std::min(value, 1u << 16)); };
        builder_.markChanged({clamped(x), clamped(y), clamped(width), clamped(height)});
    }

    void ready() {
        readTime_ = Clock::now() - asked_;
        // A frame object serves for one copy only. It is given up before any return below, and
        // frame_ is null until the next capture.
        wlr::destroy(std::exchange(frame_, nullptr));
        if (inverted_) return stop("sway gives the pictures of " + name_ + " upside down, which the app cannot read");
        if (!deliver()) {
            // Every buffer is held: the picture waits in our memory for one to come back.
            waiting_ = true;
            return;
        }
        next();
    }

    /// Builds a frame of the picture and hands it on; false while every buffer is held.
    bool deliver() {
        // Tested before building, so that the changes marked so far remain with the builder for
        // the later attempt.
        if (builder_.starved()) return false;
        const LentPicture lent{.pixels = picture_->pixels(),
                               .size = {offer_->width, offer_->height},
                               .bytesPerRow = static_cast<std::size_t>(offer_->stride),
                               .redFirst = among(offer_->format, redFirstFormats)};
        // build may give no frame. That still counts as delivered, and the cycle goes on.
        if (auto frame = builder_.build(lent)) request_.onFrame(std::move(frame->picture), std::move(frame->changed));
        return true;
    }

    // Runs for each returned buffer, but acts only if a picture is waiting. The flag is set again
    // if the builder is still starved.
    void released() {
        if (!std::exchange(waiting_, false)) return;
        if (!deliver()) {
            waiting_ = true;
            return;
        }
        next();
    }

    /// The next copy, no sooner than the stream's interval after the last was asked for.
    void next() {
        // With an interval of 16 ms and a copy asked for 10 ms ago, the timer waits 6 ms; after 20
        // ms the next capture starts at once.
        const Duration wait = request_.minimumInterval - (Clock::now() - asked_);
        if (wait <= Duration::zero()) return capture();
        pause_ = queue_->after(wait, lifetime_.guard([this] { capture(); }));
    }

    void failed() {
        wlr::destroy(std::exchange(frame_, nullptr));
        // sway fails the copy of an output that goes.
        stop("sway: the output " + name_ + " can be read no more");
    }

    void stop(const std::string& reason) {
        // Several paths can fail one after another; only the first reason is logged and reported.
        if (std::exchange(stopped_, true)) return;
        logLine(reason);
        watch_.reset();
        pause_.cancel();
        // The reason is captured by value, as the caller's string is gone by the time the task
        // runs.
        if (request_.onStop) queue_->post(lifetime_.guard([this, reason] { request_.onStop(reason); }));
    }

    ScreenRequest request_;
    const QueueRef queue_;
    const std::unique_ptr<SwayCompositor> compositor_;
    // Belongs to the connection in compositor_, and is of no use on another.
    wl_output* const output_;
    const std::string name_;
    // Declared before builder_, whose initializer already takes a guard from it.
    Lifetime lifetime_;
    CastFrameBuilder builder_;
    std::unique_ptr<ReadWatch> watch_;
    // Set from capture until ready or failed; the destructor destroys one that is still pending.
    zwlr_screencopy_frame_v1* frame_ = nullptr;
    std::optional<Offer> offer_;
    std::optional<SharedPicture> picture_;
    bool whole_ = true;
    // Set by the flags event, which sway sends before ready.
    bool inverted_ = false;
    bool waiting_ = false;
    bool stopped_ = false;
    Instant asked_{};
    Duration readTime_{};
    Timer pause_;
};

// Hands each Wayland event to the Stream given to wlr::listen. linuxDmabuf is ignored, as only
// shared memory is read, but it must be present because libwayland aborts on a null handler.
const wlr::ScreencopyFrameListener SwayScreenSource::Stream::listener{
    .buffer = [](void* stream, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                 std::uint32_t height,
                 std::uint32_t stride) { static_cast<Stream*>(stream)->offered(format, width, height, stride); },
    .flags = [](void* stream, zwlr_screencopy_frame_v1*,
                std::uint32_t flags) { static_cast<Stream*>(stream)->inverted_ = flags & wlr::frameYInverted; },
    .ready = [](void* stream, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                std::uint32_t) { static_cast<Stream*>(stream)->ready(); },
    .failed = [](void* stream, zwlr_screencopy_frame_v1*) { static_cast<Stream*>(stream)->failed(); },
    .damage = [](void* stream, zwlr_screencopy_frame_v1*, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                 std::uint32_t height) { static_cast<Stream*>(stream)->damaged(x, y, width, height); },
    .linuxDmabuf = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .bufferDone = [](void* stream, zwlr_screencopy_frame_v1*) { static_cast<Stream*>(stream)->offersDone(); },
};

SwayScreenSource::SwayScreenSource(const SwayDisplays& displays) : displays_(displays) {
    try {
        // This connection is only a test and closes at the end of the statement.
        available_ = SwayCompositor().screencopy() != nullptr;
    } catch (const std::exception& failure) {
        logLine(std::string("screen: no connection to sway's compositor: ") + failure.what());
    }
    if (available_)
        logLine("screen: sway's screen copy draws the cursor into the picture, since sway tells no client where the "
                "pointer is or how it looks");
}

// Returns null when the display has no output name or the compositor has no such output, and
// throws ScreenError when the connection or the needed protocols are missing.
std::unique_ptr<ScreenStream> SwayScreenSource::open(ScreenRequest request, QueueRef queue) {
    const auto name = displays_.outputName(request.display);
    if (!name) return nullptr;
    std::unique_ptr<SwayCompositor> compositor;
    try {
        compositor = std::make_unique<SwayCompositor>();
    } catch (const std::exception& failure) {
        throw ScreenError(std::string("sway: ") + failure.what());
    }
    if (!compositor->screencopy() || !compositor->shm())
        throw ScreenError("sway offers no screen copy into shared memory");
    // A wl_output is valid only on the connection that bound it, so the output is looked up by
    // name on the new one.
    wl_output* output = compositor->output(*name);
    if (!output) return nullptr;
    return std::make_unique<Stream>(std::move(request), std::move(queue), std::move(compositor), output, *name);
}

} // namespace lumivar::platform
