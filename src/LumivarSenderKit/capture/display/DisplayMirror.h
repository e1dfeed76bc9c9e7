#pragma once

#include "Platform/displays/Displays.h"

#include <optional>
#include <string>

namespace lumivar::sender {

/// Arranges this computer's displays around a virtual one. An object stands for one mirroring that a session set up,
/// and undoes it when it goes. The lid's state is `Power::lidClosed`. Main queue.
class DisplayMirror {
public:
    DisplayMirror(platform::Displays& displays, platform::DisplayID source) : displays_(displays), source_(source) {}
    ~DisplayMirror() { restore(); }
    DisplayMirror(const DisplayMirror&) = delete;
    DisplayMirror& operator=(const DisplayMirror&) = delete;

    /// The display that was made to mirror.
    platform::DisplayID source() const { return source_; }
    void restore();

    /// Makes `display` mirror `master`, or stop mirroring. False, with `lastFailure` set, when the desktop refuses.
    static bool configure(platform::Displays& displays, platform::DisplayID display,
                          std::optional<platform::DisplayID> master);
    /// The physical display that should mirror the virtual one.
    static std::optional<platform::DisplayID> partnerDisplay(const platform::Displays& displays,
                                                             platform::DisplayID virtualDisplay);
    /// Undoes every mirroring that involves the display, and answers whether there was any.
    static bool unmirrorAll(platform::Displays& displays, platform::DisplayID virtualDisplay);
    static bool makeMain(platform::Displays& displays, platform::DisplayID display);

    /// The step and cause of the last change, if it failed.
    static const std::optional<std::string>& lastFailure();

private:
    platform::Displays& displays_;
    platform::DisplayID source_;
    bool active_ = true;
};

} // namespace lumivar::sender
