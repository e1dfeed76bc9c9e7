#pragma once

#include "Base/Guarded.h"
#include "LumivarReceiverKit/session/ControlLink.h"
#include "LumivarReceiverKit/session/SessionFacts.h"
#include "LumivarReceiverKit/session/SessionQueues.h"
#include "LumivarReceiverKit/session/display/StreamDisplay.h"

namespace lumivar::receiver {

/// What the members of a session have in common. They may read the facts; only the session changes them.
struct SessionContext {
    const SessionQueues& queues;
    ControlLink& link;
    const Guarded<SessionFacts>& facts;
    StreamDisplay& display;

    /// One answer from the facts, without copying the rest.
    template <class Question, class... Arguments>
    auto ask(Question question, Arguments... arguments) const {
        return facts.with([&](const SessionFacts& known) { return std::invoke(question, known, arguments...); });
    }

    bool admitted() const {
        return ask([](const SessionFacts& known) { return known.peer.has_value(); });
    }

    bool trusted() const { return ask(&SessionFacts::trusted); }
    bool peerSays(std::optional<bool> Hello::*flag) const { return ask(&SessionFacts::peerSays, flag); }
    std::optional<StreamConfig> config() const { return ask(&SessionFacts::config); }
};

} // namespace lumivar::receiver
