#include "Platform/x11/screen/X11ScreenSource.h"

#include "Base/Lifetime.h"
#include "Base/Log.h"
#include "Platform/x11/X11EventPump.h"
#include "Platform/x11/displays/RandR.h"
#include "Platform/x11/screen/X11FrameGrabber.h"

#include <fmt/format.h>

#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>

namespace lumivar::platform {
namespace {

/// Drawing on the other displays wakes us too. It must neither keep us busy nor hold back the next real frame for long.
constexpr Duration pauseAfterForeignDamage = 1ms;

/// A read fails when the screen shrinks under it, and the next one then finds the new layout.
constexpr int mostFailuresInARow = 3;

/// Throws the reason why this desktop cannot be captured.
void checkCapturable(X11Connection& connection) {
    if (connection.isXwayland()) throw X11Error("a Wayland desktop cannot be captured; log in with Xorg");
    if (!connection.hasExtension(DAMAGE_NAME) || !connection.hasExtension(XFIXES_NAME) ||
        !RandR(connection).isSupported())
        throw X11Error("the X server needs the DAMAGE, XFIXES and RANDR extensions");
    X11SharedImage(connection, {1, 1});
}

/// The server gathers what is drawn, and sends one event when there is something to take.
class DamageRecord {
public:
    explicit DamageRecord(X11Connection& connection) : display_(connection.get()) {
        int unused = 0;
        XDamageQueryExtension(display_, &eventBase_, &unused);
        damage_ = XDamageCreate(display_, connection.root(), XDamageReportNonEmpty);
        taken_ = XFixesCreateRegion(display_, nullptr, 0);
    }

    bool announces(const XEvent& event) const { return event.type == eventBase_ + XDamageNotify; }

    std::vector<Rect> take() {
        XDamageSubtract(display_, damage_, None, taken_);
        int count = 0;
        const X11Owned<XRectangle, XFree> rectangles(XFixesFetchRegion(display_, taken_, &count));
        std::vector<Rect> parts;
        for (const auto& part : std::span(rectangles.get(), count))
            parts.push_back({part.x, part.y, part.width, part.height});
        return parts;
    }

private:
    Display* display_;
    int eventBase_ = 0;
    Damage damage_ = None;
    XserverRegion taken_ = None;
};

/// Sleeps until something is drawn, then takes a frame at once unless the last one was too recent.
class X11ScreenStream final : public ScreenStream {
public:
    Duration readTime() const override { return readTime_; }
    std::shared_ptr<const PictureArrival> arrival() const override { return arrival_; }

    X11ScreenStream(std::unique_ptr<X11Connection> connection, ScreenRequest request, QueueRef queue)
        : connection_(std::move(connection)), request_(std::move(request)), queue_(std::move(queue)),
          damage_(*connection_), grabber_(*connection_, request_.size, wakeWhenStarved()),
          pump_(*connection_, queue_, [this](const XEvent& event) {
              layoutChanged_ |= RandR(*connection_).announcesChange(event.type);
              if (layoutChanged_ || damage_.announces(event)) schedule();
          }) {
        RandR(*connection_).watch();
        schedule();
    }

private:
    std::function<void()> wakeWhenStarved() {
        return [starved = starved_, queue = std::weak_ptr(queue_), retry = lifetime_.guard([this] { schedule(); })] {
            if (!starved->exchange(false)) return;
            if (const auto alive = queue.lock()) alive->post(retry);
        };
    }

    void schedule() {
        if (!stopped_ && !next_.pending())
            next_ = queue_->after(std::max(notBefore_ - queue_->now(), Duration::zero()), [this] { capture(); });
    }

    void capture() {
        const Instant start = queue_->now();
        bool took = false;
        try {
            if (std::exchange(layoutChanged_, false) && !locate()) return stop("the display was removed");
            took = take();
            failures_ = 0;
        } catch (const X11Error& error) {
            if (++failures_ == mostFailuresInARow) return stop(error.what());
            layoutChanged_ = true;
            schedule();
        }
        arrival_.reset();
        pump_.drainSoon();
        notBefore_ = start + (took ? request_.minimumInterval : pauseAfterForeignDamage);
    }

    bool locate() {
        const auto frame = RandR(*connection_).frameOf(request_.display);
        if (!frame) return false;
        const Rect area = request_.crop ? request_.crop->translated(frame->x, frame->y).intersected(*frame) : *frame;
        if (!area.empty()) grabber_.setArea(area);
        return !area.empty();
    }

    /// Whether a frame was handed on.
    bool take() {
        // Taken before the pixels are read: what is drawn in between is then read twice, and never missed.
        for (const Rect& part : damage_.take())
            grabber_.markChanged(part);
        if (!grabber_.hasChanges()) return false;
        // Set first, or a buffer that comes back just after the search would wake nobody.
        *starved_ = true;
        const Instant reading = Clock::now();
        auto frame = grabber_.start();
        if (!frame) return false;
        *starved_ = false;
        if (request_.whileReading) {
            arrival_ = frame->arrival;
            // Handed on once the server has the requests, so that the hand-over to the encoder's thread overlaps the
            // server's copying rather than coming before it.
            grabber_.read([&] { request_.onFrame(std::move(frame->picture), std::move(frame->changed)); });
        } else {
            grabber_.read();
            readTime_ = Clock::now() - reading;
            request_.onFrame(std::move(frame->picture), std::move(frame->changed));
        }
        return true;
    }

    void stop(const std::string& reason) {
        stopped_ = true;
        request_.onStop(reason);
    }

    const std::unique_ptr<X11Connection> connection_;
    const ScreenRequest request_;
    const QueueRef queue_;
    const std::shared_ptr<std::atomic<bool>> starved_ = std::make_shared<std::atomic<bool>>();
    Lifetime lifetime_;
    DamageRecord damage_;
    X11FrameGrabber grabber_;
    X11EventPump pump_;

    bool layoutChanged_ = true;
    bool stopped_ = false;
    Duration readTime_{};
    std::shared_ptr<const PictureArrival> arrival_;
    int failures_ = 0;
    Instant notBefore_;
    Timer next_;
};

} // namespace

X11ScreenSource::X11ScreenSource() {
    try {
        X11Connection connection;
        checkCapturable(connection);
        available_ = true;
    } catch (const X11Error& error) {
        logLine(fmt::format("screen: no capture: {}", error.what()));
    }
}

std::unique_ptr<ScreenStream> X11ScreenSource::open(ScreenRequest request, QueueRef queue) {
    if (request.size.empty()) throw ScreenError("the stream has no size");
    try {
        auto connection = std::make_unique<X11Connection>();
        checkCapturable(*connection);
        if (!RandR(*connection).frameOf(request.display)) return nullptr;
        return std::make_unique<X11ScreenStream>(std::move(connection), std::move(request), std::move(queue));
    } catch (const X11Error& error) {
        throw ScreenError(error.what());
    }
}

} // namespace lumivar::platform
