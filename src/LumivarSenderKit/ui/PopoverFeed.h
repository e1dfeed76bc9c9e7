#pragma once

#include "Base/Observable.h"
#include "LumivarCore/services/ui/views/ViewHost.h"
#include "LumivarSenderKit/app/model/AppModel.h"
#include "LumivarSenderKit/app/updates/Updates.h"

namespace lumivar::sender::ui {

/// Tells the popover when to draw itself again. The model changes every second while a stream runs, and a closed
/// popover must cost nothing, so changes pass only while it is open; opening brings one redraw, which catches up on
/// all. Main queue.
class PopoverFeed {
public:
    PopoverFeed(AppModel& model, Updates& updates, const Observable<bool>& isOpen, lumivar::ui::ViewHost& host);

    AppModel& model() const { return model_; }
    Updates& updates() const { return updates_; }

private:
    void changed();

    AppModel& model_;
    Updates& updates_;
    const Observable<bool>& isOpen_;
    lumivar::ui::ViewHost& host_;
    std::vector<Subscription> subscriptions_;
};

} // namespace lumivar::sender::ui
