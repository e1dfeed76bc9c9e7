// The push of a receiver build, as far as its wire form: the header and the package that follows it. What parses must
// write out to a payload that parses to the same update.

#include "LumivarCore/wire/ReceiverUpdateWire.h"

#include <cstdlib>
#include <vector>

using namespace lumivar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReceiverUpdateWire::Update update;
    try {
        update = ReceiverUpdateWire::decode(Bytes::copy(ByteSpan(data, size)));
    } catch (const ReceiverUpdateWire::WireError&) {
        return 0;
    }

    std::vector<std::uint8_t> again;
    for (const Bytes& part : ReceiverUpdateWire::encode(update.header, update.package))
        again.insert(again.end(), part.begin(), part.end());
    const auto reread = ReceiverUpdateWire::decode(again);
    if (!(reread.header == update.header) || !(reread.package == update.package)) std::abort();
    // The installer's checks of the package itself are fed by `receiver_package`.
    return 0;
}
