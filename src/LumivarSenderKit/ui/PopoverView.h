#pragma once

#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"
#include "LumivarSenderKit/app/updates/Updates.h"
#include "LumivarSenderKit/ui/PairingCard.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// The popover's content: one page, chosen by what the model is doing, over a footer with the session's buttons.
/// Main queue.
class PopoverView {
public:
    static constexpr int width = 380;

    /// `changed` draws the popover again, on a later turn. `isOpen` tells while the popover shows. `relaunch` ends the
    /// app for another copy to start, without a word to the receiver about its power.
    PopoverView(AppModel& model, Updates& updates, Queue& main, const Observable<bool>& isOpen, Action changed,
                Action quit, Action relaunch);

    View body();

private:
    bool isLive() const;
    View page();
    View mainColumn();
    View testPage();
    View liveView();
    View footer();
    /// Says that the page holds the setup card, whose facts are then read again each second while the popover is open.
    void showsSetup(bool shown);
    Binding<bool> flag(bool& flag);
    /// The same for a flag that is kept across launches under that key.
    Binding<bool> preference(bool& flag, const char* key);

    AppModel& model_;
    Updates& updates_;
    const Action changed_;
    const Action quit_;
    const Action relaunch_;
    PairingCard pairing_;

    bool showOthers_ = false;
    // Which sections of the live figures are expanded.
    bool showConnection_;
    bool showPicture_;
    bool showResources_;
    bool showHardware_;

    Queue& main_;
    bool setupShown_ = false;
    Timer setupTicks_;
    Subscription opening_;
};

} // namespace lumivar::sender::ui
