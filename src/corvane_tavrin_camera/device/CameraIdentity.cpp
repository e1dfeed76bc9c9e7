/*
 * Reads the camera's name and device ID from a property list, with a built-in default for each, so
 * that neither ends up empty.
 */
#include "corvane_tavrin_camera/device/CameraIdentity.h"

#include <cctype>

namespace lumivar::camera {
namespace {

constexpr std::string_view defaultName = "iMac Camera";
constexpr std::string_view defaultDeviceID = "5E1F3C2A-7B44-4D0E-9A61-2C8D4B7E9F10";

} // namespace

std::optional<std::string> canonicalUUID(std::string_view text) {
    // 8-4-4-4-12 hexadecimal digits.
    if (text.size() != 36) return std::nullopt;
    std::string canonical;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const auto c = static_cast<unsigned char>(text[i]);
        // Position decides what is allowed: a dash at 8, 13, 18 and 23, a hexadecimal digit
        // elsewhere.
        if (dash ? c != '-' : !std::isxdigit(c)) return std::nullopt;
        canonical.push_back(static_cast<char>(std::toupper(c)));
    }
    return canonical;
}

CameraIdentity CameraIdentity::read(const platform::PropertyList& info) {
    const std::string name = info.text("ZURCameraName").value_or("");
    const auto deviceID = canonicalUUID(info.text("ZURCameraDeviceID").value_or(""));
    // Each field falls back by itself. A malformed ID is replaced whole, so the stream IDs derived
    // from it have 36 characters.
    return {.name = name.empty() ? std::string(defaultName) : name,
            .deviceID = deviceID.value_or(std::string(defaultDeviceID))};
}

} // namespace lumivar::camera
