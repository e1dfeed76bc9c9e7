#pragma once

#include "Platform/audio/SoundInputs.h"
#include "Platform/audio/SoundOutputs.h"

#include <list>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_operation;
struct pa_time_event;

namespace lumivar::platform {

/// The sinks of the sound server, through its PulseAudio interface (pipewire-pulse), which gives the default output
/// and volumes on the desktop's own scale in less code than PipeWire's nodes do. A server that went away is looked for
/// again by the next call, and meanwhile the watchers are told each second to look again, so that they follow a server
/// that restarts.
class PulseSoundOutputs final : public SoundOutputs, public SoundInputs {
public:
    PulseSoundOutputs();
    ~PulseSoundOutputs() override;

    std::optional<std::uint32_t> defaultOutput() override;
    std::optional<Output> output(std::uint32_t id) override;
    std::optional<std::uint32_t> output(std::string_view uid) override;
    void setVolume(std::uint32_t id, double volume) override;
    void setMuted(std::uint32_t id, bool muted) override;
    std::unique_ptr<Watch> watch(std::function<void()> onChange) override;

    std::optional<Input> defaultInput() override;
    std::optional<Input> input(const std::string& uid) override;
    std::vector<Input> inputs() override;
    std::vector<Recorder> recorders(const std::string& uid) override;

private:
    class Locked;
    class PulseWatch;

    /// Locked. Whether a context is ready, connecting one when there is none or it failed.
    bool ready();
    /// Locked. Waits for the operation, which the callbacks end by signalling the loop.
    void await(pa_operation* operation);

    /// Locked, on the loop's thread.
    void tellWatchers();

    static void contextChanged(pa_context* context, void* data);
    static void subscribed(pa_context* context, unsigned facility, std::uint32_t index, void* data);

    pa_threaded_mainloop* const loop_;
    pa_context* context_ = nullptr;
    bool toldMissing_ = false;
    /// The current context tells of changes.
    bool subscribed_ = false;
    pa_time_event* retry_ = nullptr;
    /// With the loop locked; the notices run on its thread.
    std::list<std::function<void()>> watchers_;
};

} // namespace lumivar::platform
