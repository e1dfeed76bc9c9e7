#pragma once

#include "Base/Lifetime.h"
#include "LumivarSenderKit/app/model/LocalNetworkProbe.h"
#include "LumivarSenderKit/app/model/ModelContext.h"
#include "LumivarSenderKit/session/routes/Route.h"

namespace lumivar::sender {

/// Keeps track of which kinds of link lead to each receiver, and of whether the Thunderbolt cable is in. Main queue.
class LinkSurvey {
public:
    struct Result {
        std::string receiver;
        /// Its links differ from before.
        bool changed = false;
        bool isRecheck = false;
    };

    LinkSurvey(ModelContext& context, LocalNetworkProbe& probe);

    /// Looks at every receiver.
    void refresh() { survey(false); }
    /// Looks at the receiver in use.
    void recheck() { survey(true); }

    /// After the links of one receiver have been published.
    Signal<Result> surveyed;
    /// With whether the cable is in now.
    Signal<bool> cableChanged;

private:
    void survey(bool isRecheck);
    void noticeCable();
    void planned(const std::string& receiver, const std::vector<Route>& routes, bool isRecheck);

    ModelContext& context_;
    LocalNetworkProbe& probe_;
    bool cableWasPlugged_ = false;
    Subscription networkChanges_;
    Timer cableWatch_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
