// The control messages that travel as JSON. The first byte picks the record; the rest is the payload. What decodes
// must encode to a payload that decodes to the same record.

#include "LumivarCore/wire/Auth.h"
#include "LumivarCore/wire/Bye.h"
#include "LumivarCore/wire/Hello.h"
#include "LumivarCore/wire/InputEvent.h"
#include "LumivarCore/wire/JSONWire.h"
#include "LumivarCore/wire/PixelSize.h"
#include "LumivarCore/wire/ProbeResult.h"
#include "LumivarCore/wire/ReceiverOptions.h"
#include "LumivarCore/wire/ReceiverStats.h"
#include "LumivarCore/wire/ReceiverUpdateWire.h"
#include "LumivarCore/wire/SenderStats.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarCore/wire/Welcome.h"

#include <array>
#include <cstdlib>

using namespace lumivar;

namespace {

// Compares records and not payload bytes, since the same record can be written as JSON in more
// than one way, for example with other spacing.
template <Record T>
void decodeAndBack(const Bytes& payload) {
    const auto record = JSONWire::tryDecode<T>(payload);
    if (!record) return;
    const auto again = JSONWire::tryDecode<T>(JSONWire::encode(*record));
    // An encoding that no longer decodes counts as a failure just as a changed record does.
    if (!again || !(*again == *record)) std::abort();
}

using Decoder = void (*)(const Bytes&);

// The position in this table is part of the input format: inserting or reordering entries makes
// saved inputs reach other records. The stated size must match the list, because a missing entry
// would be a null pointer.
constexpr std::array<Decoder, 16> decoders{
    decodeAndBack<AuthProof>,
    decodeAndBack<Bye>,
    decodeAndBack<HandoverNonce>,
    decodeAndBack<Hello>,
    decodeAndBack<InputEvent>,
    decodeAndBack<PairConfirm>,
    decodeAndBack<PixelSize>,
    decodeAndBack<ProbeResult>,
    decodeAndBack<ReceiverOptions>,
    decodeAndBack<ReceiverOptionsChange>,
    decodeAndBack<ReceiverStats>,
    decodeAndBack<ReceiverUpdateWire::Header>,
    decodeAndBack<ReceiverUpdateWire::Outcome>,
    decodeAndBack<SenderStats>,
    decodeAndBack<StreamConfig>,
    decodeAndBack<Welcome>,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Without a first byte there is nothing to pick by, and `size - 1` would wrap around.
    if (size == 0) return 0;
    // A first byte of 18 gives 18 % 16 = 2, which is `HandoverNonce`. An input of one byte tests
    // the empty payload.
    decoders[data[0] % decoders.size()](Bytes::copy(ByteSpan(data + 1, size - 1)));
    return 0;
}
