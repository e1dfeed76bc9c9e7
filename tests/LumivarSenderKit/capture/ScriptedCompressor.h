/*
 * Replaces the video codec by one whose outcome a test dictates. install puts a factory into the
 * Encoders, and the compressors it makes keep a reference to the test's Script and consult it at
 * each call, so a change of behaviour also reaches compressors that exist already.
 */
#pragma once

#include "LumivarSenderKit/capture/Encoders.h"

#include <memory>

namespace lumivar::test {

/// A codec that does as the test says.
class ScriptedCompressor final : public platform::VideoCompressor {
public:
    enum class Behaviour { codes, drops, fails, refuses, isMissing };

    struct Script {
        Behaviour behaviour = Behaviour::codes;
        std::int64_t bitrate = 0;
    };

    /// The script must outlast the compressors.
    static void install(sender::Encoders& encoders, Script& script) {
        encoders.makeVideoCompressor = [&script](const Settings&) {
            return script.behaviour == Behaviour::isMissing ? nullptr : std::make_unique<ScriptedCompressor>(script);
        };
    }

    explicit ScriptedCompressor(Script& script) : script_(script) {}

    std::unique_ptr<Picture> convert(const PixelBuffer&) override {
        // A refusal shows up here as a null picture, before encode is reached; drops and failures
        // come from encode.
        return script_.behaviour == Behaviour::refuses ? nullptr : std::make_unique<Picture>();
    }

    std::optional<Coded> encode(Picture&, Duration, bool forceKeyFrame) override {
        if (script_.behaviour == Behaviour::fails) throw platform::VideoCompressorError("scripted");
        if (script_.behaviour == Behaviour::drops) return std::nullopt;
        return Coded{forceKeyFrame, {0, 0, 0, 1, 9}};
    }

    // Written back to the script, where the test can read the last rate that was set.
    void setBitrate(std::int64_t bitrate) override { script_.bitrate = bitrate; }

private:
    Script& script_;
};

} // namespace lumivar::test
