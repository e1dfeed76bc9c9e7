#pragma once

#include "Platform/bundle/PropertyList.h"

#include <optional>
#include <string>
#include <string_view>

namespace lumivar::camera {

/// Who the virtual camera is, from its own property list. The sender reads the same keys from the app's, so the two
/// agree for the sender to find the camera.
struct CameraIdentity {
    std::string name;
    /// A UUID in canonical upper-case text.
    std::string deviceID;

    static CameraIdentity read(const platform::PropertyList& info);

    /// The device ID with its last two characters replaced by "11" and "12".
    std::string sourceStreamID() const { return deviceID.substr(0, deviceID.size() - 2) + "11"; }
    std::string sinkStreamID() const { return deviceID.substr(0, deviceID.size() - 2) + "12"; }

    bool operator==(const CameraIdentity&) const = default;
};

/// The text as a canonical upper-case UUID; none when it is not one.
std::optional<std::string> canonicalUUID(std::string_view text);

} // namespace lumivar::camera
