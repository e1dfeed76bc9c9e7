#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lumivar::test {

/// The program of an app build: its self-test prints its build number, and any other start fails.
inline std::string selfTest(const std::string& build) {
    return "[ \"$1\" = --self-test ] && { echo 'ZURBuild " + build + "'; exit 0; }\nexit 3\n";
}

inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder))
        names.push_back(item.path().filename().string());
    return names;
}

} // namespace lumivar::test
