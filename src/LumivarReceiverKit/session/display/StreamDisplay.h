#pragma once

#include "Base/Bytes.h"
#include "Base/Queue.h"
#include "LumivarCore/wire/AudioWire.h"
#include "LumivarCore/wire/CursorWire.h"
#include "LumivarCore/wire/Deband.h"
#include "LumivarCore/wire/OutputLevel.h"
#include "LumivarCore/wire/PanelLight.h"
#include "LumivarCore/wire/StreamConfig.h"
#include "LumivarCore/wire/TileFrame.h"
#include "LumivarCore/wire/VideoCodec.h"
#include "LumivarReceiverKit/session/display/DecodeLane.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumivar {
class GPUTimeMeter;
}

namespace lumivar::receiver {

/// What a session needs to put a stream on the panel. Each group of operations names the queue that calls it.
class StreamDisplay {
public:
    virtual ~StreamDisplay() = default;

    // On the main queue.

    /// A stream starts, or a running one gets a new configuration.
    virtual void begin(const StreamConfig& config) = 0;
    /// With `relink` the picture stays up for a while, so that the sender can come back without a flash of desktop.
    virtual void end(const std::string& reason, bool relink) = 0;
    /// Fades the stream out and then calls `done`.
    virtual void powerOff(std::function<void()> done) = 0;
    /// The sender's pointer, as a fraction of the picture.
    virtual void cursor(float x, float y, bool visible) = 0;
    virtual void cursorImage(const CursorImage& image) = 0;
    virtual void setBrightness(const PanelLight& light) = 0;
    virtual void showCongestionNotice(bool wifi) = 0;
    /// Without a level the local output gets its own level back.
    virtual void followOutput(std::optional<OutputLevel> level) = 0;
    virtual void linkWaiting(bool waiting, const std::optional<std::string>& detail) = 0;
    virtual void senderDisplay(bool asleep) = 0;
    /// Whether the stream, and not the receiver's own desktop, is what the user sees.
    virtual bool streamInFront() const { return true; }

    // On the decode lane: its queue, or a thread that runs in the queue's stead.

    virtual void useColor(StreamColor) {}
    /// Comes before the first frame of each configuration.
    virtual void prepare(const StreamConfig& config) = 0;
    /// False when the frame's data was not taken.
    virtual bool showTiles(const TileFrame& frame, bool present, bool refinement) = 0;
    /// How long the next frame waited between the end of its reading and the start of its decoding, for the stage log.
    virtual void noteWaiting(Duration /*waiting*/) {}
    virtual bool setVideoParams(VideoCodec codec, bool tenBit, const std::vector<Bytes>& parameterSets) = 0;
    virtual bool decodeVideo(const Bytes& avcc) = 0;
    virtual void redraw() = 0;
    virtual void releaseDecodeResources() = 0;

    // On any queue.

    /// Where the operations of the decode queue are handed in.
    virtual DecodeLane decodeLane() const = 0;
    /// The handler is called on any queue, and should have `redraw` run on the decode queue.
    virtual void setOnRedrawNeeded(std::function<void()> handler) = 0;
    virtual void playAudio(const AudioWire::Packet& packet) = 0;
    virtual void setDeband(Deband level) = 0;
    virtual void setFlashBlocks(bool on) = 0;

    /// The panel's brightness, 0...1.
    virtual std::optional<double> panelLevel() const = 0;
    /// In seconds.
    virtual std::optional<double> audioBuffered() const = 0;
    virtual int audioUnderruns() const = 0;
    virtual GPUTimeMeter& gpuMeter() = 0;
    virtual double displayedFPS() const = 0;
    /// The picture is powered on and its window can be seen.
    virtual bool isShown() const = 0;
    virtual int lateFrames() const = 0;
    virtual double uploadMs() const = 0;
    virtual double decodeMs() const = 0;
};

} // namespace lumivar::receiver
