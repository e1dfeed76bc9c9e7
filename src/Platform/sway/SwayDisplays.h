#pragma once

#include "Base/Lifetime.h"
#include "Base/Queue.h"
#include "Platform/displays/Displays.h"
#include "Platform/posix/Files.h"
#include "Platform/posix/ReadWatch.h"
#include "Platform/sway/SwayIpc.h"
#include "Platform/sway/SwayOutputKeeper.h"
#include "Platform/sway/SwayOutputs.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace lumivar::platform {

/// The outputs of sway, through its IPC socket: the layout from get_outputs, read again at each output event, and each
/// added display a headless output of its own, sized with a mode of its own and placed to the right of the others.
/// sway has no main output and mirrors none, so those changes are refused. A keeper unplugs the outputs that we added
/// when this process ends in any way, since sway keeps them after their maker has gone. Main queue.
class SwayDisplays final : public Displays {
public:
    /// Without a sway that answers at `socket`, the list is empty and every change is refused.
    SwayDisplays(const Path& socket, QueueRef main);
    /// Unplugs the outputs that we added.
    ~SwayDisplays() override;

    std::vector<DisplayInfo> list() const override { return listed_; }
    std::vector<DisplayMode> modes(DisplayID display) const override;
    /// A headless output of ours takes any of its request's sizes, a monitor the modes that it offers.
    void setMode(DisplayID display, const DisplayMode& mode) override;
    /// Refused unless the display is to show its own picture, which every sway output does.
    void setMirror(DisplayID display, std::optional<DisplayID> master) override;
    /// Refused unless the display is the one at the top left already, which stands for sway's main one.
    void setMain(DisplayID display) override;
    bool canAddVirtual() const override { return ipc_.has_value() && keeper_.has_value(); }
    /// sway makes and sizes the output before it answers, so `done` is called before this returns.
    void addVirtual(const VirtualDisplayRequest& request, Added done) override;
    void removeVirtual(DisplayID display) override;

    /// The name of an output of the list, such as "HEADLESS-2", by which the compositor's own objects know it. Any
    /// thread.
    std::optional<std::string> outputName(DisplayID display) const;

    /// The texts of the refusals, for the place where the user chooses what sway cannot do.
    static const char* const notMirrored;
    static const char* const noMain;

private:
    struct Ours {
        std::string name;
        VirtualDisplayRequest request;
    };

    /// Reads the layout and announces it on a later turn where it has changed.
    void refresh();
    void eventArrived();
    DisplayID idOf(const std::string& output);
    /// Gives other threads the names of the outputs now listed.
    void nameListed();
    void unplug(const std::string& output);

    const QueueRef queue_;
    std::optional<SwayIpc> ipc_;
    std::optional<SwayIpc> events_;
    std::unique_ptr<ReadWatch> watch_;
    std::optional<SwayOutputKeeper> keeper_;
    /// sway never gives a name twice, so neither does this a number.
    std::map<std::string, DisplayID> ids_;
    DisplayID nextID_ = 1;
    std::map<DisplayID, Ours> added_;
    std::vector<SwayOutput> outputs_;
    std::vector<DisplayInfo> listed_;
    /// The names of the listed outputs, for other threads.
    mutable std::mutex namesMutex_;
    std::map<DisplayID, std::string> names_;
    Lifetime lifetime_;
};

} // namespace lumivar::platform
