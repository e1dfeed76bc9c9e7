#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "LumivarSenderKit/app/model/ModelContext.h"

#include <memory>

namespace lumivar::platform {
class SoundOutputs;
}

namespace lumivar::sender {

/// Keeps `macVolume` at this computer's output level, and sets that level for the model. Made and destroyed on the main
/// queue. The sound server is asked on the audio queue only, since it may be slow to answer or gone.
class VolumeWatch {
public:
    VolumeWatch(ModelContext& context, platform::SoundOutputs& outputs, QueueRef audio);
    ~VolumeWatch();
    VolumeWatch(const VolumeWatch&) = delete;
    VolumeWatch& operator=(const VolumeWatch&) = delete;

    /// The default output's level becomes the volume, unmuted; `macVolume` follows through the watch. Returns at once.
    void set(double volume);

private:
    /// What lives on the audio queue.
    struct Watcher;

    const QueueRef audio_;
    std::shared_ptr<Watcher> watcher_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
