#include "Platform/gnome/GnomeScreenSource.h"

namespace lumivar::platform {

/// A reading that takes its cursor with it when it goes.
class GnomeScreenSource::Stream final : public ScreenStream {
public:
    Stream(CastReading reading, MutterConnection& connection, DisplayID display, std::shared_ptr<Shared> shared)
        : reading_(std::move(reading)), connection_(connection), display_(display), shared_(std::move(shared)) {
        connection_.noteReader(display_, true);
        const std::scoped_lock lock(shared_->mutex);
        shared_->newest = {display, reading_.cursor};
    }

    ~Stream() override {
        connection_.noteReader(display_, false);
        const std::scoped_lock lock(shared_->mutex);
        if (shared_->newest.cursor == reading_.cursor) shared_->newest = {};
    }

    Duration readTime() const override { return reading_.stream->readTime(); }

private:
    CastReading reading_;
    MutterConnection& connection_;
    const DisplayID display_;
    std::shared_ptr<Shared> shared_;
};

std::unique_ptr<ScreenStream> GnomeScreenSource::open(ScreenRequest request, QueueRef queue) {
    if (!isAvailable()) throw ScreenError("no Mutter on the session bus");
    const DisplayID display = request.display;
    auto cast = connection_.takeCast(display);
    // The caller looks again shortly, by which time the connection has been made.
    if (!cast) return nullptr;
    auto reading = readCast(std::move(*cast), std::move(request), std::move(queue));
    return std::make_unique<Stream>(std::move(reading), connection_, display, shared_);
}

GnomeScreenSource::ShownCursor GnomeScreenSource::cursor() const {
    const std::scoped_lock lock(shared_->mutex);
    return shared_->newest;
}

} // namespace lumivar::platform
