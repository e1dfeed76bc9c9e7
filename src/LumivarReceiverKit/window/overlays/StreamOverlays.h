#pragma once

#include "Base/Queue.h"
#include "LumivarCore/wire/PixelSize.h"
#include "LumivarReceiverKit/window/hud/HUDHostView.h"
#include "LumivarReceiverKit/window/overlays/CursorLayer.h"
#include "LumivarReceiverKit/window/overlays/NoticeBox.h"

#include <functional>

namespace lumivar::receiver {

/// All that the receiver lays over the picture; from the bottom up: the sender's cursor, the sleep cover, the banner,
/// the notice and the heads-up display. Main queue.
class StreamOverlays {
public:
    /// `show` gets the whole stack whenever it looks different, 60 times a second while something fades.
    StreamOverlays(Queue& main, const StreamWindowCallbacks& callbacks, std::function<void(Overlays)> show);

    void setLayout(const ViewLayout& layout);
    void setContentPixels(PixelSize pixels);
    /// Where the picture is drawn, in points; empty before the first configuration.
    RectF pictureRect() const { return layout_.toPoints(picturePixels()); }

    CursorPosition cursor() const { return cursor_.position; }
    void moveCursor(CursorPosition position);
    void setCursorImage(const CursorImage& image);
    void suppressCursor(bool suppressed);

    /// Blacks the picture out while the sender's display sleeps.
    void setSleepCover(bool covered, bool animated);

    /// Tells how to reach the receiver's own desktop.
    void showBanner();
    /// Stays until `fadeNoticeOut`.
    void showNotice(Notice notice);
    void fadeNoticeOut();
    void showPassingNotice(Notice notice);

    HUDHostView& hud() { return hud_; }
    const HUDHostView& hud() const { return hud_; }

    /// The picture is about to close: the cursor and the boxes go at once, the heads-up display fades.
    void withdraw();

private:
    RectF picturePixels() const;
    void update();

    Queue& main_;
    std::function<void(Overlays)> show_;
    ViewLayout layout_;
    SizeF contentPixels_;
    CursorLayer cursor_;
    Animation sleepCover_;
    NoticeBox banner_{NoticeBox::Style::banner};
    NoticeBox notice_{NoticeBox::Style::notice};
    HUDHostView hud_;
    Overlays shown_;
    Timer ticker_;
};

} // namespace lumivar::receiver
