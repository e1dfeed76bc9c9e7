// Both roles' sessions in one process, over real sockets on the loopback interface, with a 1080p picture that changes
// whole 60 times a second. The time reported is the longest that the receiver waits for a frame: 17 ms is no pause.

#include "Base/ConcurrentQueue.h"
#include "Base/SerialQueue.h"
#include "LumivarCore/transport/Listener.h"
#include "LumivarCore/transport/SocketConnector.h"
#include "LumivarReceiverKit/session/ReceiverSession.h"
#include "LumivarSenderKit/session/SenderSession.h"
#include "Platform/network/KernelNetwork.h"
#include "support/Eventually.h"
#include "support/FakeStreamDisplay.h"
#include "support/SenderComputer.h"

#include <benchmark/benchmark.h>

namespace lumivar {
namespace {

// Stands in for the receiver's screen: showTiles keeps the longest gap between two frames in
// longestWait, which picturePause clears before each move and reads after it. The benchmark's
// thread shares frames and longestWait with showTiles, so both are atomic; lastFrame belongs to
// showTiles alone.
struct TimingDisplay final : test::FakeStreamDisplay {
    const QueueRef queue = std::make_shared<SerialQueue>("receiver");
    std::atomic<int> frames = 0;
    std::atomic<Duration> longestWait = {};
    Instant lastFrame;

    const receiver::DecodeLane lane{queue};

    receiver::DecodeLane decodeLane() const override { return lane; }

    bool showTiles(const TileFrame&, bool, bool) override {
        const Instant now = Clock::now();
        // Frames at 0, 17 and 50 ms give gaps of 17 and 33 ms, so 33 ms is kept. The very first
        // frame is compared with a default lastFrame, so its gap means nothing; longestWait is
        // cleared before anything is measured.
        longestWait = std::max(longestWait.load(), now - std::exchange(lastFrame, now));
        ++frames;
        return true;
    }
};

struct Surroundings {
    platform::KernelNetwork network;
    const QueueRef background = std::make_shared<ConcurrentQueue>("background");
};

// The receiving role. After construction, accepted_ and session_ are touched only on
// display.queue, whichever thread a call comes from, so they need no lock; ended_ is atomic
// because the destructor reads it from outside.
class Receiver {
public:
    TimingDisplay display;

    // Port 0 lets the system choose a free port, which port() then tells the sender.
    explicit Receiver(Surroundings& around) : network_(around.network), listener_(0, network_, around.background) {
        listener_.onAccept = [this](ConnectionRef connection) {
            display.queue->post([this, connection] { accept(connection); });
        };
        listener_.start();
    }

    // picturePause declares the Sender later, so it is gone by now and its session stopped.
    // Listening stops before the wait for the receiver's session to end, and that session is then
    // released on the queue it works on.
    ~Receiver() {
        listener_.stop();
        (void)test::eventually([this] { return ended_.load(); });
        display.queue->sync([this] { session_ = nullptr; });
    }

    std::uint16_t port() const { return listener_.port(); }

    void dropConnections() {
        // Emptying the list first means that the next call closes only connections accepted since.
        display.queue->sync([this] {
            for (const ConnectionRef& connection : std::exchange(accepted_, {}))
                connection->close("dropped");
        });
    }

private:
    void accept(const ConnectionRef& connection) {
        accepted_.push_back(connection);
        // The first connection opens the session; each later one is offered to it as a further
        // channel.
        if (session_) return session_->offerChannel(connection);
        Welcome hardware{.protocolVersion = LumivarProtocol::version, .panelPixels = {1920, 1080}};
        hardware.panelPoints = hardware.panelPixels;
        session_ = std::make_shared<receiver::ReceiverSession>(
            receiver::ReceiverSession::Setup{.connection = connection,
                                             .hardware = hardware,
                                             .display = display,
                                             .auth = {"receiver", false, pairings_, limiter_, [](auto&&...) {}},
                                             .network = network_,
                                             .sessionQueue = display.queue,
                                             .mainQueue = display.queue});
        session_->onEnd = [this](const std::string&) { ended_ = true; };
        session_->start();
    }

    const platform::Network& network_;
    test::MemoryPairingStore pairings_;
    receiver::PairingLimiter limiter_;
    std::vector<ConnectionRef> accepted_;
    std::shared_ptr<receiver::ReceiverSession> session_;
    std::atomic<bool> ended_ = false;
    Listener listener_;
};

class Sender {
public:
    // Rises by one for a resume reported as successful and for a handover that switched;
    // picturePause waits for it to rise.
    std::atomic<int> moves = 0;

    Sender(Surroundings& around, std::uint16_t port)
        : connector_(around.network, around.background), environment_{main_,
                                                                      around.background,
                                                                      fakes_.network,
                                                                      planner_,
                                                                      connector_,
                                                                      fakes_.pairings,
                                                                      fakes_.displays,
                                                                      fakes_.screen,
                                                                      fakes_.cursor,
                                                                      fakes_.input,
                                                                      fakes_.power,
                                                                      fakes_.panel,
                                                                      sender::Encoders::system()} {
        // The fake screen must stay on the queue that paints it.
        environment_.encoders.makeSerialQueue = [this](const std::string& label) {
            return label == "lumivar.capture" ? main_ : std::make_shared<SerialQueue>(label);
        };
        // A receiver with our own address is reached over the loopback interface.
        fakes_.network.add("own", LinkKind::ethernet, {"10.0.0.1/24"});
        const sender::DiscoveredReceiver target{.port = port, .host = "own.local", .addresses = {"10.0.0.1"}};

        main_->sync([&] {
            session_ = std::make_shared<sender::SenderSession>(environment_, target, sender::SessionOptions{});
            session_->onResume = [this](bool resumed, LinkKind, LinkKind) { moves += resumed; };
            session_->start();
            // Each step adds 8 to an eight-bit grey: 8, 16 and so on to 248, then 0 at the 32nd
            // paint. Consecutive pictures thus always differ, and every paint is a real change.
            painter_ = main_->every(fromSeconds(1.0 / 60), [this, grey = std::uint8_t()]() mutable {
                if (fakes_.screen.running()) fakes_.screen.paint(grey += 8);
            });
        });
    }

    // Painting stops before the session does. A session that is already stopping is not waited
    // for. The hook refers to the local ended, so session_ is released before that goes out of
    // scope.
    ~Sender() {
        std::atomic<bool> ended = false;
        main_->sync([&] {
            painter_.cancel();
            ended = session_->isStopping();
            session_->onEnd = [&](const std::string&) { ended = true; };
            session_->stop("Done");
        });
        (void)test::eventually([&] { return ended.load(); });
        main_->sync([this] { session_ = nullptr; });
    }

    void move() {
        main_->sync([this] {
            session_->handover(LinkKind::loopback,
                               [this](auto outcome) { moves += outcome == sender::HandoverOutcome::switched; });
        });
    }

private:
    test::SenderComputer fakes_;
    const QueueRef main_ = std::make_shared<SerialQueue>("sender");
    sender::RoutePlanner planner_{fakes_.network, fakes_.browser, main_};
    SocketConnector connector_;
    sender::SessionEnvironment environment_;
    std::shared_ptr<sender::SenderSession> session_;
    Timer painter_;
};

// Each round clears the longest wait, moves the stream by a planned handover or by cutting its
// connections, and reports the longest wait seen until the picture plays again.
void picturePause(benchmark::State& state, bool linkIsLost) {
    Surroundings around;
    Receiver receiver(around);
    Sender sender(around, receiver.port());
    const auto picturePlays = [&] {
        // Ten frames beyond the count at the time of the call: at 120 it waits for 130, about 167
        // ms at 60 frames a second.
        return test::eventually([&, until = receiver.display.frames + 10] { return receiver.display.frames >= until; });
    };
    if (!picturePlays()) return state.SkipWithError("no stream");

    Duration worst{};
    for (auto _ : state) {
        // Read before the move is asked for, since its outcome may come before the wait below
        // begins.
        const int moves = sender.moves;
        receiver.display.longestWait = Duration();
        linkIsLost ? receiver.dropConnections() : sender.move();
        // A gap is recorded only when the frame that ends it arrives, so after the move has been
        // counted ten more frames must be shown before longestWait is read.
        if (!test::eventually([&] { return sender.moves > moves; }) || !picturePlays())
            return state.SkipWithError("the stream did not move");
        state.SetIterationTime(toSeconds(receiver.display.longestWait));
        worst = std::max(worst, receiver.display.longestWait.load());
    }
    state.counters["worst_ms"] = toMilliseconds(worst);
}

BENCHMARK_CAPTURE(picturePause, plannedHandover, false)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(picturePause, recovery, true)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace lumivar
