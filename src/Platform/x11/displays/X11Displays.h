#pragma once

#include "Base/Queue.h"
#include "Platform/displays/Displays.h"
#include "Platform/posix/Files.h"

#include <memory>

namespace lumivar::platform {

/// The displays of an X11 desktop, through RandR. Without one the list is empty and every change is refused. What it
/// changes, the keeper program undoes should the process end without undoing it.
class X11Displays final : public Displays {
public:
    explicit X11Displays(QueueRef queue, std::optional<Path> keeper = carriedKeeper());
    /// The keeper that the app carries, if it does.
    static std::optional<Path> carriedKeeper();
    ~X11Displays() override;

    std::vector<DisplayInfo> list() const override;
    std::vector<DisplayMode> modes(DisplayID display) const override;
    void setMode(DisplayID display, const DisplayMode& mode) override;
    void setMirror(DisplayID display, std::optional<DisplayID> master) override;
    void setMain(DisplayID display) override;
    bool canAddVirtual() const override;
    /// RandR makes the display at once, so `done` is called before this returns.
    void addVirtual(const VirtualDisplayRequest& request, Added done) override;
    void removeVirtual(DisplayID display) override;

private:
    struct Desktop;

    template <class Edit>
    auto edit(Edit edit);
    void layoutChanged();

    QueueRef queue_;
    std::unique_ptr<Desktop> desktop_;
    std::vector<DisplayInfo> announced_;
    Timer announcement_;
};

} // namespace lumivar::platform
