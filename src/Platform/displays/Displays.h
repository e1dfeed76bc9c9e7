#pragma once

#include "Base/Geometry.h"
#include "Base/Signal.h"
#include "Platform/displays/DisplayInfo.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumivar::platform {

/// The desktop refused a change, and is as it was before. The text names the step and its cause, for the log.
struct DisplayError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// The desktop has no way to show a display of these sizes.
struct DisplaySizeError : DisplayError {
    using DisplayError::DisplayError;
};

struct VirtualDisplayRequest {
    std::string name;
    /// In pixels; the display starts in the first.
    std::vector<Size> modes;
    int scale = 1;
    Size millimeters;
    double refreshRate = 60;
};

/// The displays of this desktop. Every change made here is undone when the object goes, or after a crash at the next
/// launch. Main queue.
class Displays {
public:
    virtual ~Displays() = default;

    /// The displays that are switched on, mirroring ones included, the main one first. Cheap enough to ask often.
    virtual std::vector<DisplayInfo> list() const = 0;
    virtual std::vector<DisplayMode> modes(DisplayID display) const = 0;

    /// Throws `DisplayError`.
    virtual void setMode(DisplayID display, const DisplayMode& mode) = 0;
    /// Makes `display` repeat the picture of `master`, or, without one, show its own again. Throws `DisplayError`.
    virtual void setMirror(DisplayID display, std::optional<DisplayID> master) = 0;
    /// Throws `DisplayError`.
    virtual void setMain(DisplayID display) = 0;

    virtual bool canAddVirtual() const = 0;
    /// Adds a display to the right of all others. Throws `DisplayError`.
    virtual DisplayID addVirtual(const VirtualDisplayRequest& request) = 0;
    virtual void removeVirtual(DisplayID display) = 0;

    /// A display came, went, moved or changed its mode. Changes made here are announced too, on a later turn.
    const Signal<>& changed() const { return changed_; }

    std::optional<DisplayInfo> find(DisplayID display) const;
    std::optional<DisplayInfo> main() const;
    std::optional<DisplayInfo> containing(Point point) const;

protected:
    Signal<> changed_;
};

} // namespace lumivar::platform
