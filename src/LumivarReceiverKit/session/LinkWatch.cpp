#include "LumivarReceiverKit/session/LinkWatch.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/statistics/LinkLabel.h"

namespace lumivar::receiver {

namespace {

constexpr Duration interval = 250ms;
/// A sender with nothing to show still pings more often than this.
constexpr Duration worryingSilence = 1s;
/// One reading may be a flicker.
constexpr int checksUntilDown = 2;

} // namespace

LinkWatch::LinkWatch(SessionContext session, const platform::Network& network, bool endsWhenUnplugged)
    : session_(session), network_(network), endsWhenUnplugged_(endsWhenUnplugged), lastHeard_(session.queues.now()) {}

void LinkWatch::start() {
    timer_ = session_.queues.every(interval, [this] { tick(); });
}

void LinkWatch::tick() {
    if (!session_.ask(&SessionFacts::showsSender)) return;
    const bool down = linkIsDown();
    const std::string link = LinkLabel::name(session_.config()->linkKind);
    if (down && endsWhenUnplugged_)
        return session_.link.end(L10n::t(link + " cable unplugged", link + " 케이블이 빠졌습니다"));

    const bool waiting = down || silence() > worryingSilence || session_.link.state() == ControlLink::State::suspended;
    if (std::exchange(waiting_, waiting) == waiting) return;
    std::optional<std::string> detail;
    if (down) detail = L10n::t(link + " disconnected; finding another link", link + " 연결이 끊겨 다른 연결을 찾는 중");
    session_.queues.postToMain([this, waiting, detail] { session_.display.linkWaiting(waiting, detail); });
}

bool LinkWatch::linkIsDown() {
    // A connection keeps its local address, and with it the interface: reading all interfaces four times a second was
    // most of what a stream at rest cost this queue.
    const ConnectionRef& connection = session_.link.connectionRef();
    if (!linkName_ || named_.lock() != connection) {
        if (auto name = connection->localInterfaceName()) {
            linkName_ = std::move(name);
            named_ = connection;
        }
    }
    const bool inactive = linkName_ && network_.isActive(*linkName_) == false;
    downChecks_ = inactive ? std::min(downChecks_ + 1, checksUntilDown) : 0;
    return downChecks_ == checksUntilDown;
}

} // namespace lumivar::receiver
