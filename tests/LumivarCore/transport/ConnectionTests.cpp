/*
 * Runs SocketConnection over real loopback sockets, with the kernel's own buffers, windows and
 * resets, and checks Pacer by itself. In the fixture near dials and far answers, and neither reads
 * until its start(), so a test can fill the link or queue messages first. Messages and close
 * reasons collect in an Inbox. Time for idle checks and flush deadlines moves only through manual
 * queues, while writers and readers work on threads of their own, so their effects are awaited
 * with eventually.
 */
#include "LumivarCore/transport/Pacer.h"
#include "LumivarCore/transport/SocketConnection.h"
#include "Platform/network/KernelNetwork.h"
#include "Platform/network/ListeningSocket.h"
#include "support/Inbox.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <latch>
#include <semaphore>
#include <set>
#include <thread>

namespace lumivar::test {
namespace {

using platform::TcpSocket;
using testing::ElementsAre;
using testing::StartsWith;

constexpr std::size_t mebibyte = 1 << 20;

/// Each descriptor with what it stands for, because its number may be reused. The one that lists them is left out.
std::set<std::pair<std::string, std::filesystem::path>> openDescriptors() {
    namespace fs = std::filesystem;
    // The resolved folder is what the listing's own descriptor points to, so comparing targets
    // with it leaves that one out.
    const fs::path folder = fs::canonical("/proc/self/fd");
    std::set<std::pair<std::string, fs::path>> open;
    // Another thread may close a descriptor between its listing and this read. With an error code
    // that gives an empty path and no exception.
    std::error_code vanished;
    for (const auto& entry : fs::directory_iterator(folder))
        if (fs::path target = fs::read_symlink(entry.path(), vanished); target != folder)
            open.emplace(entry.path().filename(), std::move(target));
    return open;
}

/// The two ends of a connection over the loopback, neither started. A deadline passes only when the test says so.
class ConnectionTest : public testing::Test {
protected:
    ConnectionRef dial() {
        return SocketConnection::make(TcpSocket::connect("127.0.0.1", listening.port(), {}, patience), network,
                                      deadlines);
    }

    ConnectionRef answer() { return SocketConnection::make(*listening.accept(), network, deadlines); }

    /// Sends more than the kernel's buffers hold, and waits until the writer is stuck.
    void fillTheLink(std::size_t frames = 48) {
        const Bytes frame = pattern(mebibyte);
        for (std::size_t i = 0; i < frames; ++i)
            near->send({MessageType::tileFrame, 0, frame});
        // Holds only while far is not reading: its window shrinks below 64 KiB and bytes stay
        // behind in the sender's kernel buffer.
        ASSERT_TRUE(
            eventually([&] { return near->tcpInfo()->peerWindow < 65536 && near->tcpInfo()->sendBuffered > 0; }));
    }

    platform::KernelNetwork network;
    std::shared_ptr<ManualQueue> deadlines = std::make_shared<ManualQueue>();
    platform::ListeningSocket listening{0};
    // The order of these members matters. The socket listens first, near dials it, and only then
    // does far have a connection to accept.
    Inbox near{dial()};
    Inbox far{answer()};
};

TEST_F(ConnectionTest, CarriesMessagesOfEverySizeInOrderWithAndWithoutAnUnsentLimit) {
    far.start();
    std::vector<Message> sent;
    for (const std::optional<std::size_t> limit : {std::optional<std::size_t>(), {1}, {30'001}}) {
        near->limitUnsent(limit);
        // The sizes cover an empty payload, both sides of 64 KiB and one far larger. The pattern
        // is seeded with the message's position, so swapped messages would not compare equal.
        for (const std::size_t size : {0ul, 1ul, 65'536ul, 65'537ul, 3 * mebibyte + 5}) {
            sent.push_back({MessageType::videoFrame, static_cast<std::uint8_t>(size), pattern(size, sent.size())});
            near->send(sent.back());
        }
        // More parts than one system call takes, some of them empty.
        sent.push_back({MessageType::tileFrame, 1, pattern(3000 * 20)});
        // 60,000 bytes in slices of 20 make 3000 parts, and the empty ones between them bring that
        // to 6000. The peer must see one ordinary message.
        std::vector<Bytes> parts;
        for (std::size_t offset = 0; offset < sent.back().payload.size(); offset += 20)
            parts.insert(parts.end(), {sent.back().payload.slice(offset, 20), Bytes()});
        near->send(MessageType::tileFrame, 1, parts);
        ASSERT_TRUE(far.receives(sent.size()));
    }
    EXPECT_TRUE(far.messages == sent);
    // The last message can arrive before the writer has updated its counters, so they are polled.
    EXPECT_TRUE(eventually([&] { return near->queuedMessages() + near->queuedFrames() + near->queuedBytes() == 0; }));
}

// Small messages from several threads at once, each of which may find the writer idle and write on its own thread.
TEST_F(ConnectionTest, KeepsEachSendersOrderAndEveryMessageWholeWhenSendersRace) {
    far.start();
    constexpr int senders = 4, messagesEach = 300;
    std::latch ready(senders);
    std::vector<std::thread> threads;
    for (int sender = 0; sender < senders; ++sender)
        threads.emplace_back([&, sender] {
            // Holds every thread until all are ready, so that the sends really overlap.
            ready.arrive_and_wait();
            for (int index = 0; index < messagesEach; ++index) {
                // Size and seed follow from sender and index alone, so the receiver can work them
                // out again. Index 8 gives 63,352 % 60,000 + 1 = 3353 bytes.
                const Bytes payload = pattern(1 + index * 7919 % 60'000, sender * messagesEach + index);
                std::vector<Bytes> parts{payload};
                // In more parts than one system call takes, so that some are written in part and left to the writer.
                if (index % 2 == 0) {
                    parts.clear();
                    for (std::size_t offset = 0; offset < payload.size(); offset += 20)
                        parts.push_back(payload.slice(offset, std::min<std::size_t>(20, payload.size() - offset)));
                }
                near->send(MessageType::audio, static_cast<std::uint8_t>(sender), parts);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_TRUE(far.receives(senders * messagesEach));
    std::vector<int> next(senders);
    for (const Message& message : far.messages) {
        // The flags carry the sender. Messages of different senders may mix freely, but each
        // sender's own must arrive with rising index.
        const int sender = message.flags, index = next.at(sender)++;
        ASSERT_EQ(message.payload, pattern(1 + index * 7919 % 60'000, sender * messagesEach + index));
    }
}

TEST_F(ConnectionTest, SaysWhyTheStreamEnded) {
    const auto ping = static_cast<std::uint8_t>(MessageType::ping);
    // A header has 8 bytes: the type comes first and the last four hold the payload's length,
    // lowest byte first. So 00 e1 f5 05 reads as 0x05f5e100, which is 100,000,000. The second
    // stream stops inside its header and delivers nothing.
    const struct {
        Bytes stream;
        std::size_t delivered;
        const char* reason;
    } cases[] = {
        {{ping, 0, 0, 0, 1, 0, 0, 0, 7}, 1, "connection closed by peer"},
        {{ping, 0, 0, 0}, 0, "connection closed by peer"},
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, "protocol error: unknown message type 0"},
        {{ping, 0, 0, 0, 0x00, 0xe1, 0xf5, 0x05}, 0, "protocol error: oversized message (100000000 bytes)"},
    };
    for (const auto& [stream, delivered, reason] : cases) {
        const ConnectionRef peer = dial();
        Inbox inbox(answer());
        inbox.start();
        peer->sendRaw({stream});
        peer->closeAfterFlush("done");
        EXPECT_EQ(inbox.closeReason(), reason);
        EXPECT_EQ(inbox.messages.size(), delivered) << reason;
    }
}

TEST_F(ConnectionTest, ClosesOnceWhoeverRacesAndLeavesNoDescriptor) {
    const auto before = openDescriptors();
    for (int round = 0; round < 50; ++round) {
        const ConnectionRef peer = dial();
        Inbox inbox(answer());
        inbox.start(4s);
        inbox->send({MessageType::tileFrame, 0, pattern(100'000)});
        std::latch ready(3);
        {
            const std::jthread first([&] { ready.arrive_and_wait(), inbox->close("first"); });
            const std::jthread second([&] { ready.arrive_and_wait(), inbox->closeAfterFlush("second"); });
            const std::jthread third([&] { ready.arrive_and_wait(), peer->close("third"); });
        }
        inbox.closeReason();
        // Both connections are still held here. An earlier test may still be letting go of its own.
        ASSERT_TRUE(eventually(*inbox.queue, [&] { return std::ranges::includes(before, openDescriptors()); }));
        // Three closes compete, and whichever wins, the owner hears of just one.
        ASSERT_EQ(inbox.reasons.size(), 1u);
    }
}

TEST_F(ConnectionTest, ClosingBeforeStartNotifiesAtOnceAndDropsWhatFollows) {
    // A frame sent after the close is dropped without a report, unlike one that was already queued
    // when the connection closed.
    near->setOnFrameWritten([] { ADD_FAILURE(); });
    near->close("refused");
    near->close("again");
    near->send({MessageType::tileFrame, 0, pattern(100)});
    EXPECT_THAT(near.reasons, ElementsAre("refused"));
    EXPECT_EQ(near->queuedBytes(), 0u);
    EXPECT_FALSE(near->tcpInfo());
    far.start();
    EXPECT_EQ(far.closeReason(), "connection closed by peer");
}

TEST_F(ConnectionTest, AHandlerMayReplaceItself) {
    std::string heard;
    // Reads its captured name after it has replaced itself. That works only if the running handler
    // is kept alive until it returns.
    far->onMessage = [&, name = std::string("the first handler, ")](const Message&) {
        far->onMessage = [&](const Message&) { heard += "then the second"; };
        heard += name;
    };
    far.start();
    near->send({MessageType::ping});
    near->send({MessageType::ping});
    EXPECT_TRUE(eventually(*far.queue, [&] { return heard == "the first handler, then the second"; }));
}

TEST_F(ConnectionTest, WatchdogCountsFromTheLastByteAndKeepsItsFirstTimeOut) {
    far.start();
    far.queue->advance(1min);
    far->watchIdle(4s);
    far.queue->advance(3s);
    // A second call does not change the limit: the reason at the end still names 4 s.
    far->watchIdle(10s);
    far.queue->advance(3s);
    near->send({MessageType::ping});
    ASSERT_TRUE(far.receives(1));
    // Exactly 4 s after the ping's arrival is still in time. Half a second later it is not.
    far.queue->advance(4s);
    EXPECT_FALSE(far->isClosed());
    far.queue->advance(500ms);
    EXPECT_THAT(far.reasons, ElementsAre("no data from peer for 4 s"));
}

TEST_F(ConnectionTest, ABlockedGateStallsThePeerAndIsNoSilence) {
    // The reader may still be on its way out of the gate when the test ends.
    struct Gate {
        std::counting_semaphore<> slots{2};
        std::atomic<int> arrived = 0;
    };
    const auto gate = std::make_shared<Gate>();
    far->readGate = [gate](const Message&) {
        ++gate->arrived;
        gate->slots.acquire();
        // The permit frees its slot when its last copy goes, so whoever keeps a message's permit
        // holds back the reader.
        return ReadPermit(gate.get(), [gate](void*) { gate->slots.release(); });
    };
    std::vector<ReadPermit> held;
    far->onMessage = [&](const IncomingMessage& message) { held.push_back(message.permit); };
    far.start(4s);

    const Bytes frame = pattern(mebibyte);
    for (int i = 0; i < 64; ++i)
        near->send({MessageType::tileFrame, 0, frame});
    // Two messages hold the two slots, and the third waits inside the gate with the reader. The
    // other 61 cannot arrive until a slot is free.
    ASSERT_TRUE(eventually([&] { return gate->arrived == 3; }));
    // Far longer than the 4 s idle limit, but the silence is this side's own doing, so the peer is
    // not blamed for it.
    far.queue->advance(1min);
    EXPECT_FALSE(far->isClosed());
    EXPECT_EQ(held.size(), 2u);
    EXPECT_GT(near->queuedFrames(), 0u);

    // Messages that nobody takes give their permits back too.
    far->onMessage = nullptr;
    held.clear();
    EXPECT_TRUE(eventually(*far.queue, [&] { return gate->arrived == 64; }));
}

TEST_F(ConnectionTest, TheUnsentLimitKeepsTheBacklogOutOfTheKernel) {
    constexpr std::int64_t limit = 262'144;
    near->limitUnsent(limit);
    fillTheLink();
    // With the peer's window shut, next to nothing is in flight.
    EXPECT_TRUE(eventually([&] { return near->tcpInfo()->sendBuffered <= limit; }));
    const TCPInfo info = *near->tcpInfo();
    // What is neither queued here nor sent must sit in the kernel, and that may be no more than
    // the limit. The three together therefore reach the 48 MiB handed over.
    EXPECT_GE(static_cast<std::int64_t>(near->queuedBytes() + info.sentBytes) + limit, 48 * mebibyte);

    // Lifting the limit must also wake the waiting writer, which then fills the kernel's buffer
    // beyond it.
    near->limitUnsent(std::nullopt);
    EXPECT_TRUE(eventually([&] { return near->tcpInfo()->sendBuffered > limit; }));
}

TEST_F(ConnectionTest, CountsWhatWaitsAndReportsEveryFrameEvenWhenGivenUp) {
    const auto reported = std::make_shared<std::atomic<int>>();
    near->setOnFrameWritten([reported] { ++*reported; });
    // After one byte at this rate the writer pauses, and everything else waits behind it.
    near->setPaceBitsPerSecond(1e-9);
    near->limitUnsent(2);
    near->send({MessageType::audio, 0, pattern(1000)});
    for (const MessageType type : {MessageType::tileFrame, MessageType::probe, MessageType::videoFrame})
        near->send({type, 0, pattern(100)});
    EXPECT_EQ(near->queuedMessages(), 4u);
    // The tile and the video message count as frames, the audio and the probe do not.
    EXPECT_EQ(near->queuedFrames(), 2u);
    // Each small message takes 108 bytes with its header and the audio 1008. The lower bound
    // allows for the little of the audio that has already been written.
    EXPECT_THAT(near->queuedBytes(), testing::AllOf(testing::Gt(3 * 108u + 900), testing::Le(3 * 108u + 1008)));

    near->close("enough");
    EXPECT_TRUE(eventually([&] { return near->queuedMessages() == 0; }));
    // Neither frame was sent, yet both are reported, so a caller that counts frames in flight gets
    // back to zero.
    EXPECT_EQ(*reported, 2);
    EXPECT_EQ(near->queuedBytes(), 0u);
}

TEST_F(ConnectionTest, PacingHoldsTheRateDown) {
    far.start();
    near->setPaceBitsPerSecond(8e6);
    const Instant began = Clock::now();
    for (int i = 0; i < 5; ++i)
        near->send({MessageType::tileFrame, 0, pattern(50'000)});
    ASSERT_TRUE(far.receives(5));
    // Each message takes 50 ms at 8 Mbps. The pause after the last one delays nobody, so four of
    // them, 200 ms, are certain.
    EXPECT_GE(Clock::now() - began, 200ms);
}

// The 3,000,000 bytes are worth 3 s at this rate, but one pause is at most 1 s and the rest stays
// as debt, so a call with 0 bytes a second later still gives 1 s. By 3 s the debt is paid and
// 250,000 bytes cost 250 ms. A long idle time earns nothing, and a rate of 0 means no pacing.
TEST(Pacer, CarriesDebtAndGivesNoCredit) {
    Pacer pacer;
    const Instant start(1h);
    EXPECT_EQ(pacer.pauseAfter(3'000'000, 8e6, start), 1s);
    EXPECT_EQ(pacer.pauseAfter(0, 8e6, start + 1s), 1s);
    EXPECT_EQ(pacer.pauseAfter(250'000, 8e6, start + 3s), 250ms);
    EXPECT_EQ(pacer.pauseAfter(250'000, 8e6, start + 1min), 250ms);
    EXPECT_EQ(pacer.pauseAfter(250'000, 0, start + 1min), 0s);
}

TEST_F(ConnectionTest, TheLastMessageReachesASlowPeerThatKeepsTalking) {
    // Every message is answered, so near has to go on reading while it flushes. Closing a TCP
    // socket with unread input resets it, which can cost the peer data still on its way.
    far->readGate = [peer = far.connection.get()](const Message&) {
        peer->send({MessageType::pong});
        std::this_thread::sleep_for(1ms);
        return nullptr;
    };
    far->onMessage = [&](const Message& message) { far.messages.push_back({message.type}); };
    near.start();
    fillTheLink();
    near->send({MessageType::bye});
    near->closeAfterFlush("handed over");
    far.start();

    EXPECT_EQ(near.closeReason(), "handed over");
    far.closeReason();
    // The 48 frames that filled the link and the bye after them.
    ASSERT_EQ(far.messages.size(), 49u);
    EXPECT_EQ(far.messages.back().type, MessageType::bye);
}

TEST_F(ConnectionTest, AFlushThatCannotFinishEndsAfterItsGrace) {
    near.start();
    fillTheLink();
    near->closeAfterFlush("busy", 1s);
    // One millisecond short of the grace the connection is still open. The next step ends it, and
    // what is queued is given up.
    deadlines->advance(999ms);
    EXPECT_FALSE(near->isClosed());
    deadlines->advance(1ms);
    EXPECT_EQ(near.closeReason(), "busy");
    EXPECT_TRUE(eventually([&] { return near->queuedMessages() == 0; }));
}

TEST_F(ConnectionTest, AFailedWriteDoesNotSwallowThePeersLastWords) {
    const auto open = std::make_shared<std::latch>(1);
    // Holds near's reader at the gate, so that its writes fail while the peer's bye is still
    // undelivered.
    near->readGate = [open](const Message&) { return open->wait(), nullptr; };
    near.start();
    far->send({MessageType::bye});
    far->closeAfterFlush("refused");
    // A socket that was reset no longer names its peer.
    ASSERT_TRUE(eventually([&] { return near->send({MessageType::ping}), !near->peerAddress(); }));
    near->send({MessageType::ping});
    ASSERT_TRUE(eventually([&] { return near->queuedMessages() == 0; }));

    open->count_down();
    // The write error gives the reason, but the close waits for the reader, so the bye is
    // delivered first.
    EXPECT_THAT(near.closeReason(), StartsWith("write: "));
    EXPECT_EQ(near.messages.size(), 1u);
}

TEST_F(ConnectionTest, KnowsItsLinkAndTheKernelsCounts) {
    far.start();
    near->send({MessageType::tileFrame, 0, pattern(mebibyte)});
    ASSERT_TRUE(far.receives(1));
    const TCPInfo info = near->tcpInfo().value();
    EXPECT_GE(info.sentBytes, mebibyte + 8);
    // A loopback packet carries at most 64 KiB, so 1 MiB and its header do not fit into 16.
    EXPECT_GT(info.sentPackets, 16u);
    EXPECT_GT(info.rttMs, 0);
    EXPECT_GT(info.peerWindow, 0);

    // The listening side sees an IPv4-mapped peer.
    EXPECT_EQ(far->peerAddress(), "127.0.0.1");
    EXPECT_EQ(far->localInterfaceName(), "lo");
    EXPECT_EQ(far->peerInterfaceName(), std::nullopt);
    EXPECT_EQ(far->linkKind(), LinkKind::loopback);
    EXPECT_FALSE(far->isOnCable());
}

} // namespace
} // namespace lumivar::test
