/*
 * Writes an Info.plist and an executable script into the bundle layout, then opens the result as a
 * `Bundle`.
 */
#pragma once

#include "Platform/bundle/Bundle.h"

#include <map>

namespace lumivar::test {

/// Makes a bundle whose program, "App", is a shell script.
inline platform::Bundle makeBundle(const platform::Path& path, const std::string& identifier,
                                   std::map<std::string, std::string> texts = {}, const std::string& script = "") {
    // `insert` leaves existing keys alone, so a caller's own identifier or executable name wins
    // over these.
    texts.insert({{"CFBundleIdentifier", identifier}, {"CFBundleExecutable", "App"}});
    std::string entries;
    for (const auto& [key, text] : texts)
        entries += "<key>" + key + "</key><string>" + text + "</string>\n";
    platform::writeFileAtomically(path / "Contents/Info.plist", "<plist><dict>\n" + entries + "</dict></plist>\n");
    // The name is read back from the map, so the file matches what the plist says.
    platform::writeFileAtomically(path / "Contents/MacOS" / texts["CFBundleExecutable"], "#!/bin/sh\n" + script, 0755);
    return platform::Bundle(path);
}

} // namespace lumivar::test
