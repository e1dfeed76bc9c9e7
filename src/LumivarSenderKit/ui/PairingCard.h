#pragma once

#include "Base/Observable.h"
#include "Base/Queue.h"
#include "LumivarCore/services/ui/views/View.h"
#include "LumivarSenderKit/app/model/AppModel.h"

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// Where the user types the code that a receiver shows, while the session waits for it. Each request for a code starts
/// with empty boxes; a refused code shakes them, and they empty again. Main queue.
class PairingCard {
public:
    /// `changed` redraws the popover.
    PairingCard(AppModel& model, Queue& main, Action changed);

    /// Nothing while no receiver waits for a code.
    View view();

private:
    void refused(int before, int after);
    void type(std::string code);
    void submit();

    AppModel& model_;
    Queue& main_;
    const Action changed_;

    /// The request for a code that the state below belongs to.
    int attempt_ = -1;
    std::string code_;
    bool wrong_ = false;
    int shakes_ = 0;
    Timer clearing_;
    std::vector<Subscription> subscriptions_;
};

} // namespace lumivar::sender::ui
