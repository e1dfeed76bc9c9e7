#pragma once

#include "Platform/gnome/CastStream.h"
#include "Platform/gnome/MutterConnection.h"
#include "Platform/screen/ScreenSource.h"

#include <memory>
#include <mutex>

namespace lumivar::platform {

/// Reads the displays of a GNOME desktop through Mutter's screen casts, and keeps the cursor of the newest one for
/// `GnomeCursorSource`. Any thread.
class GnomeScreenSource final : public ScreenSource {
public:
    explicit GnomeScreenSource(MutterConnection& connection) : connection_(connection) {}

    bool isAvailable() const override { return connection_.bus() != nullptr; }
    std::unique_ptr<ScreenStream> open(ScreenRequest request, QueueRef queue) override;

    struct ShownCursor {
        DisplayID display = 0;
        std::shared_ptr<const CastCursor> cursor;
    };
    /// The cursor of the newest cast that still runs; empty when none does.
    ShownCursor cursor() const;

private:
    class Stream;
    /// The stop of a request that wants to know an end at the user's word, called on `queue` while `alive`.
    std::function<void(const std::string&)> endOf(DisplayID display, ScreenRequest&& request, const QueueRef& queue,
                                                  const std::shared_ptr<bool>& alive);
    struct Shared {
        mutable std::mutex mutex;
        ShownCursor newest;
    };

    MutterConnection& connection_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

} // namespace lumivar::platform
