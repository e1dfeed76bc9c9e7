/*
 * Builds the app's identity from the bundle's property list on first use and hands out that one
 * copy from then on.
 */
#include "LumivarCore/services/Product.h"

#include "LumivarCore/wire/LumivarProtocol.h"
#include "Platform/bundle/Bundle.h"

namespace lumivar::Product {

Identity Identity::read(const platform::PropertyList& info) {
    const auto text = [&](std::string_view key, const std::string& fallback) {
        // An entry that is present but empty counts as missing, so a blank value in the property
        // list cannot produce a blank name or prefix.
        const std::string value = info.text(key).value_or("");
        return value.empty() ? fallback : value;
    };
    return {.name = text("ZURProductName", "Lumivar"),
            .idPrefix = text("ZURIDPrefix", legacyIDPrefix),
            .cameraName = text("ZURCameraName", "iMac Camera"),
            .cameraDeviceID = text("ZURCameraDeviceID", "5E1F3C2A-7B44-4D0E-9A61-2C8D4B7E9F10"),
            .beta = info.flag("ZURBeta"),
            .unified = info.flag("ZURUnified"),
            .offersMove = info.flag("ZUROffersMove")};
}

std::string Identity::bonjourType() const {
    return LumivarProtocol::bonjourType(name);
}

const Identity& identity() {
    // Initialised once even if several threads ask first, so references to its members stay good
    // while the process runs.
    static const Identity running = Identity::read(platform::Bundle::main().info());
    return running;
}

} // namespace lumivar::Product
