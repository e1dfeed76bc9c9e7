#include "Platform/gnome/GnomeScreenSource.h"

namespace lumivar::platform {

/// A reading that takes its cursor with it when it goes, and silences the word of its end that is still on its way.
class GnomeScreenSource::Stream final : public ScreenStream {
public:
    Stream(CastReading reading, MutterConnection& connection, DisplayID display, std::shared_ptr<Shared> shared,
           std::shared_ptr<bool> alive)
        : reading_(std::move(reading)), connection_(connection), display_(display), shared_(std::move(shared)),
          alive_(std::move(alive)) {
        connection_.noteReader(display_, true);
        const std::scoped_lock lock(shared_->mutex);
        shared_->newest = {display, reading_.cursor};
    }

    ~Stream() override {
        *alive_ = false;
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
    const std::shared_ptr<bool> alive_;
};

std::unique_ptr<ScreenStream> GnomeScreenSource::open(ScreenRequest request, QueueRef queue) {
    if (!isAvailable()) throw ScreenError("no Mutter on the session bus");
    const DisplayID display = request.display;
    auto cast = connection_.takeCast(display);
    // The caller looks again shortly, by which time the connection has been made.
    if (!cast) return nullptr;
    const auto alive = std::make_shared<bool>(true);
    if (request.onEndedByUser) request.onStop = endOf(display, std::move(request), queue, alive);
    auto reading = readCast(std::move(*cast), std::move(request), std::move(queue));
    return std::make_unique<Stream>(std::move(reading), connection_, display, shared_, alive);
}

/// The cast ends alike whoever ended it: Mutter alone can say whether its own control did.
std::function<void(const std::string&)> GnomeScreenSource::endOf(DisplayID display, ScreenRequest&& request,
                                                                 const QueueRef& queue,
                                                                 const std::shared_ptr<bool>& alive) {
    return [&connection = connection_, display, queue, alive, stopped = std::move(request.onStop),
            ended = std::move(request.onEndedByUser)](const std::string& reason) {
        connection.queue()->post([=, &connection] {
            connection.askEndedByDesktop(display, [=](bool byDesktop) {
                queue->post([=] {
                    if (!*alive) return;
                    if (byDesktop)
                        ended();
                    else
                        stopped(reason);
                });
            });
        });
    };
}

GnomeScreenSource::ShownCursor GnomeScreenSource::cursor() const {
    const std::scoped_lock lock(shared_->mutex);
    return shared_->newest;
}

} // namespace lumivar::platform
