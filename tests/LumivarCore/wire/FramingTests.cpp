/*
 * Messages are turned into framed bytes, fed through a scripted stream and read back by
 * FrameReader, with the integer coding beneath them checked on its own. Stream decides how the
 * bytes are cut and how they end, and counts the reads. Large payloads live in pool buffers. A
 * payload of the type set as `early` is handed out before it is complete, and a PayloadArrival
 * tells others how much of it is there.
 */
#include "Base/ManualQueue.h"
#include "LumivarCore/wire/ByteReader.h"
#include "LumivarCore/wire/ByteWriter.h"
#include "LumivarCore/wire/FrameReader.h"
#include "LumivarCore/wire/Framing.h"
#include "LumivarCore/wire/FramingError.h"
#include "LumivarCore/wire/WireTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <future>

namespace lumivar {
namespace {

using namespace test;

Bytes framed(const Message& message) {
    return joined({Framing::header(message.type, message.flags, message.payload.size()), message.payload});
}

/// A reader over bytes that arrive at most `step` at a time and end in `error`, or cleanly when that is 0.
struct Stream {
    // The source keeps its own copy of the bytes and takes each delivered piece off the front. It
    // refers to this object for the count, so a Stream must stay where it was built.
    explicit Stream(Bytes bytes, std::size_t step = SIZE_MAX, int error = 0)
        : reader(pool, [=, this](std::span<std::uint8_t> destination) mutable -> std::ptrdiff_t {
              ++reads;
              errno = error;
              if (bytes.empty()) return error ? -1 : 0;
              const std::size_t count = std::min({step, bytes.size(), destination.size()});
              std::copy_n(bytes.begin(), count, destination.begin());
              bytes = bytes.slice(count);
              return count;
          }) {}

    // The reader is built from the pool and its source counts in `reads`, so both are declared
    // before it.
    int reads = 0;
    BufferPool pool{6, 2s, std::make_shared<ManualQueue>()};
    FrameReader reader;
};

TEST(Framing, HeaderLayout) {
    // Type, flags, two zero bytes, then the payload size as a little-endian 32-bit number: eight
    // bytes in all.
    EXPECT_EQ(Framing::header(MessageType::tileFrame, 1, 0x01020304), hex("10 01 0000 04030201"));
}

TEST(Framing, ExactlyTheAssignedBytesAreTypes) {
    // Both ends of each range are included; every other byte must give no type.
    const std::pair<int, int> assigned[] = {{0x01, 0x0e}, {0x10, 0x12}, {0x20, 0x32}, {0x40, 0x41},
                                            {0x50, 0x51}, {0x60, 0x60}, {0x70, 0x71}, {0x7f, 0x7f}};
    for (int byte = 0; byte < 256; ++byte) {
        const auto holds = [&](auto range) { return byte >= range.first && byte <= range.second; };
        EXPECT_EQ(messageType(byte).has_value(), std::ranges::any_of(assigned, holds)) << byte;
    }
}

TEST(ByteCoding, IsLittleEndian) {
    const Bytes bytes = ByteWriter().u8(1).u16(0x1234).u32(0x89abcdef).u64(0xf102030405060708).f32(-1).finish();
    EXPECT_EQ(bytes, hex("01 3412 efcdab89 08070605040302f1 000080bf"));
    ByteReader reader(bytes);
    EXPECT_EQ(reader.u8(), 1);
    EXPECT_EQ(reader.u16(), 0x1234);
    EXPECT_EQ(reader.u32(), 0x89abcdef);
    EXPECT_EQ(reader.u64(), 0xf102030405060708);
    EXPECT_EQ(reader.f32(), -1);
    EXPECT_TRUE(reader.rest().empty());
}

TEST(ByteCoding, AShortReadMovesNothing) {
    ByteReader reader(hex("01 02 03"));
    reader.u8();
    // Two bytes are left. Each refused read must leave the position alone, so that both are still
    // there at the end. A negative count is refused in the same way.
    EXPECT_THROW(reader.u32(), FramingError);
    EXPECT_THROW(reader.bytes(3), FramingError);
    EXPECT_THROW(reader.bytes(-1), FramingError);
    EXPECT_EQ(reader.rest(), hex("02 03"));
}

TEST(FrameReader, FindsTheSameMessagesHoweverTheStreamIsCut) {
    std::vector<Message> messages;
    std::vector<Bytes> frames;
    // The sizes lie on both sides of 65,536, the largest payload that does not get a pool buffer,
    // and include empty ones.
    for (const std::size_t size : {0, 9, 65'536, 1, 65'537, 0, 65'520, 300'000, 70'000, 5}) {
        messages.push_back({allMessageTypes[messages.size()], static_cast<std::uint8_t>(size), noise(size, size)});
        frames.push_back(framed(messages.back()));
    }
    // A step of 1 splits each header as well as each payload; the last step delivers more than one
    // small frame in a single read.
    for (const std::size_t step : {1, 7, 4096, 65'535, 1 << 20}) {
        SCOPED_TRACE(step);
        Stream stream(joined(frames), step);
        std::vector<Message> read;
        while (const auto message = stream.reader.next()) {
            const bool pooled = stream.pool.capacity(message->payload.data()).has_value();
            EXPECT_EQ(pooled, message->payload.size() > 65'536);
            read.push_back(*message);
        }
        EXPECT_TRUE(read == messages);
    }
}

TEST(FrameReader, OneReadServesManySmallFrames) {
    // The three frames are 9 + 9 + 8 = 26 bytes. The second has ffff where the header normally has
    // zeros, and the reader ignores it.
    Stream stream(hex("40 00 0000 01000000 aa  41 00 ffff 01000000 bb  60 00 0000 00000000"));
    EXPECT_EQ(stream.reader.next(), (Message{MessageType::ping, 0, {0xaa}}));
    EXPECT_EQ(stream.reader.next(), (Message{MessageType::pong, 0, {0xbb}}));
    EXPECT_EQ(stream.reader.next(), (Message{MessageType::keyRequest}));
    EXPECT_EQ(stream.reads, 1);
}

// The size is checked before the type, so type 0f with 64 MiB + 1 is oversized and only with a
// small size unknown. Exactly 64 MiB is accepted, and then fails for lack of bytes. An unknown
// type is reported without waiting for its payload. A failed read gives its errno instead of a
// truncation, also in the middle of a payload.
TEST(FrameReader, ReportsWhatIsWrongWithAStream) {
    const struct {
        const char* bytes;
        int error;
        const char* expected;
    } cases[] = {
        {"01", 0, "truncated"},
        {"01 00 0000 000000", 0, "truncated"},
        {"01 00 0000 02000000 aa", 0, "truncated"},
        {"10 00 0000 00000004 aa", 0, "truncated"},
        {"0f 00 0000 01000004", 0, "oversized(67108865)"},
        {"10 00 0000 ffffffff", 0, "oversized(4294967295)"},
        {"0f 00 0000 01000000", 0, "unknownType(15)"},
        {"", ECONNRESET, "io(104)"},
        {"01 00 0000 02000000 aa", ECONNRESET, "io(104)"},
        {"10 00 0000 00001000 aa", ECONNRESET, "io(104)"},
    };
    for (const auto& [bytes, error, expected] : cases) {
        Stream stream(hex(bytes), SIZE_MAX, error);
        EXPECT_EQ(outcome<FramingError>([&] { stream.reader.next(); }), expected) << bytes;
    }
}

TEST(FrameReader, LargePayloadsReuseOneBuffer) {
    Stream stream(joined(
        {framed({MessageType::tileFrame, 0, filled(900'000)}), framed({MessageType::camera, 0, filled(70'000)})}));
    // The message is gone at the end of this statement, which returns its buffer. Both payloads
    // fit into one mebibyte, so the second must get the same address.
    const void* first = stream.reader.next()->payload.data();
    EXPECT_TRUE(stream.pool.capacity(first));
    EXPECT_EQ(stream.reader.next()->payload.data(), first);
}

TEST(FrameReader, HandsOnAnEarlyPayloadAtOnceAndFillsItOnTheNextCall) {
    const Message tiles{MessageType::tileFrame, 0, noise(300'000, 1)};
    const Message camera{MessageType::camera, 0, noise(100'000, 2)};
    Stream stream(joined({framed(tiles), framed(camera), framed({MessageType::ping})}), 65'536);
    stream.reader.early = MessageType::tileFrame;

    // The payload's memory is handed out while bytes are still missing; reading past what has
    // arrived has to wait for the arrival.
    const auto early = stream.reader.next();
    const auto arrival = stream.reader.arrival();
    ASSERT_TRUE(arrival);
    EXPECT_LT(arrival->arrived(), tiles.payload.size());
    auto waiter = std::async(std::launch::async, [&] { arrival->waitForAll(); });
    EXPECT_EQ(waiter.wait_for(20ms), std::future_status::timeout);

    // This call first reads the rest of the tiles into the payload already handed out, which
    // releases the waiter, and then reads the camera message.
    EXPECT_EQ(stream.reader.next(), camera) << "another type comes whole";
    EXPECT_FALSE(stream.reader.arrival());
    waiter.get();
    EXPECT_EQ(*early, tiles);
    EXPECT_EQ(stream.reader.next(), (Message{MessageType::ping}));
}

TEST(FrameReader, AnEarlyPayloadThatNeverEndsFailsWhoeverWaitsForIt) {
    const Bytes whole = framed({MessageType::tileFrame, 0, noise(300'000, 3)});
    for (const bool readOn : {true, false}) {
        std::shared_ptr<const PayloadArrival> arrival;
        {
            // The stream ends 100,008 bytes short of the whole frame. With `readOn` the next call
            // meets that end; without it the reader is destroyed first. The shared arrival
            // outlives both and must report the same error.
            Stream stream(whole.slice(0, 200'000), 65'536);
            stream.reader.early = MessageType::tileFrame;
            stream.reader.next();
            arrival = stream.reader.arrival();
            ASSERT_TRUE(arrival);
            if (readOn) {
                EXPECT_EQ(outcome<FramingError>([&] { stream.reader.next(); }), "truncated");
            }
        }
        EXPECT_EQ(outcome<FramingError>([&] { arrival->waitFor(250'000); }), "truncated") << readOn;
        // What came before the end still counts, and is there to read without an error.
        if (readOn) {
            // The cut counted the header too, so 200,000 - 8 = 199,992 payload bytes arrived.
            EXPECT_EQ(arrival->arrived(), 200'000 - Framing::headerSize);
        }
        EXPECT_NO_THROW(arrival->waitFor(arrival->arrived())) << readOn;
    }
}

} // namespace
} // namespace lumivar
