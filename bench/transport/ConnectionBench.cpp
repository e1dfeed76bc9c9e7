/*
 * Measures what a SocketConnection costs over loopback: its throughput for large messages beside
 * that of bare sockets, and the delay of a single small one. BareSockets and Connections both
 * offer burst(), so one timing lambda drives either with the same payload. In Connections a
 * message goes from near_ to far_, whose handler releases a semaphore that the sending thread
 * waits on.
 */
#include "Base/ConcurrentQueue.h"
#include "Base/SerialQueue.h"
#include "LumivarCore/transport/SocketConnection.h"
#include "Platform/network/KernelNetwork.h"
#include "Platform/network/ListeningSocket.h"

#include <benchmark/benchmark.h>

#include <semaphore>
#include <thread>

namespace lumivar {
namespace {

using platform::TcpSocket;

// 4 MiB; 32 of them make a burst of 128 MiB, about 1.07 gigabits.
constexpr std::size_t messageSize = 4 << 20;
constexpr int messagesPerBurst = 32;

struct SocketPair {
    // The listener comes first because near needs its port. The system completes the connect
    // before accept is called, so one thread can do both.
    platform::ListeningSocket listening{0};
    TcpSocket near = TcpSocket::connect("127.0.0.1", listening.port(), std::nullopt, 10s);
    TcpSocket far = *listening.accept();
};

/// The least that could move the bytes: one thread sends a buffer, another receives into one.
class BareSockets {
public:
    void burst(const Bytes& payload) {
        // Sending needs its own thread: a burst far exceeds the socket buffers, so sending it all
        // before receiving would block. The thread is joined as burst returns.
        const std::jthread sending([&] {
            const ByteSpan whole[] = {payload.span()};
            for (int i = 0; i < messagesPerBurst; ++i)
                sockets_.near.send(whole);
        });
        for (int i = 0; i < messagesPerBurst; ++i)
            sockets_.far.receive(buffer_, true);
    }

private:
    SocketPair sockets_;
    std::vector<std::uint8_t> buffer_ = std::vector<std::uint8_t>(messageSize);
};

class Connections {
public:
    Connections() {
        // Both sockets are moved out, so only the listener closes with this.
        SocketPair sockets;
        const auto background = std::make_shared<ConcurrentQueue>("bench");
        near_ = SocketConnection::make(std::move(sockets.near), network_, background);
        far_ = SocketConnection::make(std::move(sockets.far), network_, background);
        // Set before start, so that no message can arrive without a handler.
        far_->onMessage = [this](const Message&) { arrived_.release(); };
        far_->start(delivery_);
    }

    ~Connections() { far_->close("done"); }

    void burst(const Bytes& payload) {
        for (int i = 0; i < messagesPerBurst; ++i)
            near_->send({MessageType::tileFrame, 0, payload});
        for (int i = 0; i < messagesPerBurst; ++i)
            arrived_.acquire();
    }

    void oneWay() {
        near_->send({MessageType::ping});
        arrived_.acquire();
    }

private:
    platform::KernelNetwork network_;
    std::counting_semaphore<> arrived_{0};
    QueueRef delivery_ = std::make_shared<SerialQueue>("bench.delivery");
    ConnectionRef near_;
    ConnectionRef far_;
};

/// The two take turns, so that whatever else the machine is doing slows both alike.
void largeMessagesAgainstBareSockets(benchmark::State& state) {
    const Bytes payload = std::vector<std::uint8_t>(messageSize, 0x5a);
    BareSockets bare;
    Connections connections;
    const auto secondsFor = [&](auto& carrier) {
        const Instant began = Clock::now();
        carrier.burst(payload);
        return toSeconds(Clock::now() - began);
    };

    double bareSeconds = 0, connectionSeconds = 0;
    for (auto _ : state) {
        bareSeconds += secondsFor(bare);
        connectionSeconds += secondsFor(connections);
    }
    const double gigabits = static_cast<double>(state.iterations()) * messagesPerBurst * messageSize * 8 / 1e9;
    state.counters["bareGbps"] = gigabits / bareSeconds;
    state.counters["connectionGbps"] = gigabits / connectionSeconds;
    // Both carriers moved the same bits, so their speeds compare inversely to their times: 2 s
    // bare against 2.5 s gives 80 percent.
    state.counters["percentOfBare"] = bareSeconds / connectionSeconds * 100;
}
BENCHMARK(largeMessagesAgainstBareSockets)->UseRealTime()->MinTime(5)->Unit(benchmark::kMillisecond);

/// From `send` to `onMessage`: what an input event or a cursor move pays.
void smallMessageDelay(benchmark::State& state) {
    Connections connections;
    for (auto _ : state)
        connections.oneWay();
}
BENCHMARK(smallMessageDelay)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace lumivar
