#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Which build is running, and how builds compare. Any thread.
namespace lumivar::AppVersion {

std::optional<std::string> current();
std::optional<std::string> build();
std::optional<std::string> commit();

/// Such as "Version 2.1, build 40 (a1b2c3)", in the shown language.
std::string label();

std::optional<std::filesystem::path> acknowledgements();

/// The one to three numbers of a text such as "v1.2".
std::optional<std::vector<std::int64_t>> parts(std::string_view text);

/// False when either text is no version.
bool isNewer(std::string_view version, std::string_view than);

} // namespace lumivar::AppVersion
