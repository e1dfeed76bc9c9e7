// A receiver, as a sender's session hears it: the messages framed in the input, on the main connection of a stream
// that is running, or in place of the welcome when the first byte is odd. However the session ends, it ends once, and
// the next session to the same receiver streams.

#include "LumivarSenderKit/session/SenderSession.h"
#include "fuzz/PeerMessages.h"
#include "support/SenderComputer.h"

#include <cstdlib>

using namespace lumivar;
using namespace lumivar::sender;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

/// A session on a computer of fakes, held as the app holds it: let go from within `onEnd`.
struct Attempt {
    test::SenderComputer& computer;
    std::shared_ptr<SenderSession> session;
    SenderSnapshot snapshot;
    int ends = 0;

    explicit Attempt(test::SenderComputer& computer) : computer(computer) {
        session = std::make_shared<SenderSession>(computer.environment, computer.target,
                                                  SessionOptions{.senderID = "laptop-id"});
        session->onUpdate = [this](const SenderSnapshot& update) { snapshot = update; };
        session->onEnd = [this](const std::string&) {
            ++ends;
            session = nullptr;
        };
        session->start();
        computer.queue->advance(1s);
    }

    void close() {
        if (session) session->stop("Disconnected");
        computer.queue->advance(1s);
        require(ends == 1);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::vector<Message> messages = fuzz::peerMessages(ByteSpan(data + 1, size - 1));

    test::SenderComputer computer;
    computer.plugIn(LinkKind::thunderbolt);
    if (data[0] & 1) computer.receiver.ignores.insert(MessageType::hello);
    {
        Attempt attempt(computer);
        for (const Message& message : messages) {
            if (!computer.receiver.main && !computer.receiver.lines.empty())
                computer.receiver.main = &computer.receiver.lines.front();
            if (!computer.receiver.main) break;
            computer.receiver.main->ownEnd->send(message);
            computer.queue->drain();
        }
        computer.queue->advance(2s);
        attempt.close();
    }

    computer.receiver.ignores.clear();
    Attempt next(computer);
    require(next.snapshot.state == "Streaming");
    next.close();
    return 0;
}
