#pragma once

#include "Base/Observable.h"

#include <optional>
#include <string_view>
#include <vector>

namespace lumivar::sender {

/// What this computer still has to allow or install before the computer role works fully, rebuilt from facts that are
/// read off the system. Main queue.
class SetupChecklist {
public:
    /// In the order in which the rows stand.
    enum class Item { screenRecording, localNetwork, accessibility, microphone, microphoneAccess, camera, openAtLogin };

    struct Row {
        Item item;
        bool done = false;
        bool required = false;

        bool operator==(const Row&) const = default;
    };

    /// What is slow to read, because it asks the sound server and the cameras. The microphone's driver is read by its
    /// setup, which keeps it.
    struct Devices {
        /// The sound server offers this app an input to record.
        bool microphoneAllowed = false;
        /// A virtual camera of the product is there.
        bool cameraInstalled = false;

        bool operator==(const Devices&) const = default;
    };

    struct Facts {
        bool screenRecording = false;
        bool localNetworkDenied = false;
        bool accessibility = false;
        bool forwardInput = false;
        bool loopbackReady = false;
        bool loopbackUpdate = false;
        bool microphoneAllowed = false;
        bool forwardMicrophone = false;
        bool cameraInstalled = false;
        bool forwardCamera = false;
        bool cameraCarried = false;
        bool openAtLogin = false;

        bool operator==(const Facts&) const = default;
    };

    static std::string_view storedText(Item item);
    static std::optional<Item> item(std::string_view storedText);

    /// A row stands only for what is in use; only opening at login is optional.
    static std::vector<Row> rows(const Facts& facts);

    /// Publishes only rows that differ.
    void apply(const Facts& facts);
    void publish(const Devices& devices) { devices_.update(devices); }

    const Observable<std::vector<Row>>& rows() const { return rows_; }
    /// As last read; none before the first reading.
    const Observable<std::optional<Devices>>& devices() const { return devices_; }
    bool missingRequired() const;
    /// Required and not done, in row order.
    std::vector<Item> missing() const;

private:
    Observable<std::vector<Row>> rows_;
    Observable<std::optional<Devices>> devices_;
};

} // namespace lumivar::sender
