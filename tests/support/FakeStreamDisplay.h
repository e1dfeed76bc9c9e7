/*
 * Turns the calls a stream display receives into short strings in `calls`, and answers queries
 * from public flags or fixed numbers. A test sets the flags, drives the code that holds the
 * display, then compares what `takeCalls` returns. Decoding goes through a lane over `decoder`, a
 * queue that the test can reach too. Handlers passed in are stored for the test to run when it
 * chooses.
 */
#pragma once

#include "Base/ManualQueue.h"
#include "LumivarCore/transport/GPUTimeMeter.h"
#include "LumivarCore/wire/RawValue.h"
#include "LumivarReceiverKit/session/display/StreamDisplay.h"

#include <fmt/core.h>

#include <string>
#include <vector>

namespace lumivar::test {

/// A display that writes down what it is told, such as "begin 640x480". Used on one thread.
class FakeStreamDisplay : public receiver::StreamDisplay {
public:
    // Must stay declared before `lane` and `meter_`: members are built in declaration order, and
    // both initialisers read it.
    const std::shared_ptr<ManualQueue> decoder = std::make_shared<ManualQueue>();
    const receiver::DecodeLane lane{decoder};
    std::vector<std::string> calls;
    // This flag and the next two are the answers of `showTiles`, `setVideoParams` and
    // `decodeVideo`. The first two methods note the call even when the answer is false.
    bool takesTiles = true;
    bool hasVideoDecoder = true;
    bool decodesVideo = true;
    bool inFront = true;
    // Empty until `powerOff` is called; a second `powerOff` replaces the first callback.
    std::function<void()> finishPowerOff;
    std::function<void()> onRedrawNeeded;

    // Empties the list as it hands it over, so each check sees only what was noted since the one
    // before.
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

    void begin(const StreamConfig& config) override {
        note("begin {}x{}", config.streamPixels.width, config.streamPixels.height);
    }
    void end(const std::string& reason, bool relink) override { note("end {}{}", reason, relink ? ", relink" : ""); }
    // Writes no string. The power-off stays pending until the test runs `finishPowerOff`, so the
    // state in between can be examined.
    void powerOff(std::function<void()> done) override { finishPowerOff = std::move(done); }
    void cursor(float x, float y, bool) override { note("cursor {} {}", x, y); }
    void cursorImage(const CursorImage& image) override { note("cursorImage {}x{}", image.width, image.height); }
    void setBrightness(const PanelLight& light) override { note("brightness {}", light.level); }
    void showCongestionNotice(bool wifi) override { note("congestion{}", wifi ? " on Wi-Fi" : ""); }
    // A missing level is written as "output -1", which keeps it apart from a volume of 0.
    void followOutput(std::optional<OutputLevel> level) override { note("output {}", level ? level->volume : -1); }
    void linkWaiting(bool waiting, const std::optional<std::string>& detail) override {
        // Waiting with the detail "asleep" gives "waiting: asleep"; not waiting and without a
        // detail gives plain "live".
        note("{}{}", waiting ? "waiting" : "live", detail ? ": " + *detail : "");
    }
    void senderDisplay(bool asleep) override { note("sender {}", asleep ? "asleep" : "awake"); }
    bool streamInFront() const override { return inFront; }

    void useColor(StreamColor color) override { note("color {}", rawValue(color)); }
    void prepare(const StreamConfig&) override { note("prepare"); }
    bool showTiles(const TileFrame& frame, bool present, bool refinement) override {
        // Frame 7, presented and refined, gives "tiles 7 presented refined".
        note("tiles {}{}{}", frame.frameIndex(), present ? " presented" : "", refinement ? " refined" : "");
        return takesTiles;
    }
    bool setVideoParams(VideoCodec codec, bool tenBit, const std::vector<Bytes>&) override {
        note("params {}{}", rawValue(codec), tenBit ? " 10" : "");
        return hasVideoDecoder;
    }
    bool decodeVideo(const Bytes&) override { return decodesVideo; }
    void redraw() override { note("redraw"); }
    void releaseDecodeResources() override { note("release"); }

    receiver::DecodeLane decodeLane() const override { return lane; }
    void setOnRedrawNeeded(std::function<void()> handler) override { onRedrawNeeded = std::move(handler); }
    void playAudio(const AudioWire::Packet& packet) override { note("audio {}", packet.samples.size()); }
    void setDeband(Deband level) override { note("deband {}", static_cast<int>(level)); }
    void setFlashBlocks(bool on) override {
        // Only switching on is noted; a call with false leaves no trace in `calls`.
        if (on) note("flash");
    }
    std::optional<double> panelLevel() const override { return 0.5; }
    std::optional<double> audioBuffered() const override { return 0.04; }
    int audioUnderruns() const override { return 0; }
    GPUTimeMeter& gpuMeter() override { return meter_; }
    double displayedFPS() const override { return 60; }
    bool isShown() const override { return true; }
    int lateFrames() const override { return 0; }
    double uploadMs() const override { return 1; }
    double decodeMs() const override { return 2; }

private:
    // The format string is checked against the argument types when compiling, so a placeholder
    // that does not fit them stops the build.
    template <class... Arguments>
    void note(fmt::format_string<Arguments...> format, Arguments&&... arguments) {
        calls.push_back(fmt::format(format, std::forward<Arguments>(arguments)...));
    }

    GPUTimeMeter meter_{decoder->now()};
};

} // namespace lumivar::test
