#pragma once

#include "LumivarReceiverKit/render/Overlay.h"
#include "LumivarReceiverKit/window/overlays/Animation.h"
#include "LumivarReceiverKit/window/overlays/ViewLayout.h"

#include <optional>
#include <string>

namespace lumivar::receiver {

struct Notice {
    std::string title;
    std::optional<std::string> detail{};
};

/// A dark box with a few centred words, near the bottom of the window. Main queue.
class NoticeBox {
public:
    /// The banner is lighter and lies lower, so both can show at once.
    enum class Style { notice, banner };

    explicit NoticeBox(Style style) : style_(style) {}

    Animation opacity;

    void setText(Notice notice);
    /// Absent while nothing of it shows.
    std::optional<Overlay> overlay(const ViewLayout& layout, Instant now);

private:
    void paint(const ViewLayout& layout);

    Style style_;
    Notice notice_;
    std::shared_ptr<const OverlayImage> image_;
    ViewLayout paintedFor_;
    PointF origin_;
};

} // namespace lumivar::receiver
