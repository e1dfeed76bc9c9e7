#pragma once

#include "Base/Observable.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumivar::receiver {

/// What this computer still needs to work as a monitor, from facts that are read off the system. Main queue.
class ReceiverSetup {
public:
    enum class Item { localNetwork, microphone, camera, openAtLogin, automaticLogin };
    enum class Access { allowed, unasked, refused, noDevice };
    enum class Network { up, notAdvertised, unanswered, denied };

    struct Facts {
        Network network = Network::notAdvertised;
        Access microphone = Access::noDevice;
        Access camera = Access::noDevice;
        bool openAtLogin = false;
        bool automaticLogin = false;

        bool operator==(const Facts&) const = default;
    };

    struct Row {
        Item item;
        bool done = false;
        bool required = false;

        bool operator==(const Row&) const = default;
    };

    static std::string title(Item item);
    static std::string_view storedText(Item item);

    /// Only a network that no sender can reach, or a device that was never asked about, is required.
    static std::vector<Row> rows(const Facts& facts);

    /// Whether the display manager logs this user in by itself: GDM's `AutomaticLogin` with `AutomaticLoginEnable`,
    /// or LightDM's `autologin-user`, in the text of their configuration files.
    static bool logsInAutomatically(std::string_view gdm, std::string_view lightdm, std::string_view user);

    /// Publishes only facts that differ.
    void update(const Facts& facts);
    const std::optional<Facts>& facts() const { return facts_; }
    const Observable<std::vector<Row>>& rows() const { return rows_; }
    /// Required and not done, in row order.
    std::vector<Item> missing() const;

private:
    std::optional<Facts> facts_;
    Observable<std::vector<Row>> rows_;
};

} // namespace lumivar::receiver
