#pragma once

#include "LumivarCore/services/ui/views/ViewHost.h"
#include "LumivarReceiverKit/app/model/ReceiverSettings.h"
#include "LumivarReceiverKit/app/model/ReceiverSetup.h"

#include <functional>
#include <memory>

namespace lumivar::receiver {

/// What this computer needs to work as a monitor, each item with its state and what the user can do about it. Made
/// once and hidden on close. Main queue.
class SetupWindow {
public:
    /// `refresh` reads the facts again; `closed` hears the user close the window.
    SetupWindow(Queue& main, const ReceiverSetup& setup, ReceiverSettings& settings, std::function<void()> refresh,
                std::function<void()> closed);
    ~SetupWindow();

    void show();
    void close();
    bool isVisible() const;

private:
    lumivar::ui::View body();
    lumivar::ui::View row(const ReceiverSetup::Row& row);

    const ReceiverSetup& setup_;
    ReceiverSettings& settings_;
    const std::function<void()> refresh_;
    std::unique_ptr<lumivar::ui::ViewHost> window_;
    std::vector<Subscription> subscriptions_;
};

} // namespace lumivar::receiver
