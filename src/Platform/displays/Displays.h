#pragma once

#include "Base/Geometry.h"
#include "Base/Signal.h"
#include "Platform/displays/DisplayInfo.h"

#include <exception>
#include <functional>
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

    /// How adding a display ended: the display, or the `DisplayError` that kept it off the desktop (a
    /// `DisplaySizeError` among them), for `std::rethrow_exception`.
    using Added = std::function<void(std::optional<DisplayID> display, std::exception_ptr refusal)>;

    /// How a change of a display's mode ended: null, or the `DisplayError` that refused it, for
    /// `std::rethrow_exception`.
    using Switched = std::function<void(std::exception_ptr refusal)>;
    /// Switches a display that `addVirtual` made to another of its modes, and calls `done` on this queue once the
    /// desktop shows it or has refused it, which may be before this returns. A desktop that takes its time keeps the
    /// queue free meanwhile; `done` is not called for a display removed before then. By default, `setMode` at once.
    virtual void setVirtualMode(DisplayID display, const DisplayMode& mode, Switched done);

    virtual bool canAddVirtual() const = 0;
    /// Adds a display to the right of all others, and calls `done` on this queue once the desktop shows it or has
    /// refused it, which may be before this returns. A desktop that takes its time to make one keeps the queue free
    /// meanwhile.
    virtual void addVirtual(const VirtualDisplayRequest& request, Added done) = 0;
    /// Takes a display that `addVirtual` made off the desktop. It is listed no more from now on, even where the desktop
    /// takes its time to let it go; when this object goes, it waits for that.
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
