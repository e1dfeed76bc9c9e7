// A sender, as a receiver's session hears it: the messages framed in the input, after a sound hello and stream set-up
// when the first byte is odd. However the session ends, it says why at most once, and the next sender streams.

#include "LumivarReceiverKit/session/SessionRig.h"
#include "fuzz/PeerMessages.h"

#include <algorithm>
#include <cstdlib>

using namespace lumivar;
using namespace lumivar::receiver;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::vector<Message> messages;
    if (data[0] & 1) messages = {hello(), config()};
    std::ranges::move(fuzz::peerMessages(ByteSpan(data + 1, size - 1)), std::back_inserter(messages));

    SessionRig rig;
    rig.connect();
    // One at a time, as a reading thread hands them over: a frame that finds no free slot waits inside `receive`
    // for the session to give one back, which it cannot do while the same thread is still handing over.
    for (const Message& message : messages)
        rig.say({message});
    rig.idle(2s);
    rig.control->hangUp();
    rig.settle();
    require(sent(rig.control, MessageType::bye).size() <= 1);
    require(std::ranges::count_if(rig.events, [](const std::string& event) { return event.starts_with("end "); }) <= 1);

    rig.session.reset();
    rig.settle();
    rig.display.calls.clear();
    rig.connect();
    rig.say({hello(), config()});
    require(std::ranges::count(rig.display.calls, "begin 640x480") == 1);
    require(!rig.control->isClosed());
    rig.session.reset();
    rig.settle();
    return 0;
}
