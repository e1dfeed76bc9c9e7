#include "Platform/launch/LoginEntry.h"

#include <fmt/core.h>

#include <cctype>
#include <sstream>
#include <system_error>

namespace lumivar::platform {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view group = "[Desktop Entry]";
constexpr std::string_view programKey = "TryExec";

/// Throws for a character that the entry cannot carry.
void refuse(const std::string& value, std::string_view characters, std::string_view named) {
    for (const char character : value)
        if (std::iscntrl(static_cast<unsigned char>(character)) || characters.find(character) != characters.npos)
            throw std::system_error(
                std::make_error_code(std::errc::invalid_argument),
                fmt::format("an autostart entry takes no {} or control character in {}", named, value));
}

/// Backslashes and line ends would need escapes of their own, and the unit beside the entry refuses them anyway.
void refuseInValue(const std::string& value) {
    refuse(value, "\\", "backslash");
}

/// A quoted word of a command, where "%" would start a field code. A quote, a dollar or a backtick would need a
/// backslash before it, which systemd's autostart generator (GNOME's and KDE's way in) copies into the unit that it
/// makes, where systemd keeps it: the path would name another file.
std::string word(const std::string& value) {
    refuse(value, "\\\"`$", "quote, backslash, dollar, backtick");
    std::string quoted = "\"";
    for (const char character : value) {
        if (character == '%') quoted += '%';
        quoted += character;
    }
    return quoted + '"';
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == text.npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

/// The keys of the main group, with the blanks around "=" dropped, as desktop entries allow.
std::map<std::string, std::string> keysOf(const Path& file) {
    std::map<std::string, std::string> keys;
    std::istringstream lines(readFile(file).value_or(""));
    bool inGroup = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with('[')) {
            inGroup = line == group;
        } else if (const auto equals = line.find('='); inGroup && equals != line.npos) {
            keys.emplace(trimmed(std::string_view(line).substr(0, equals)),
                         trimmed(std::string_view(line).substr(equals + 1)));
        }
    }
    return keys;
}

} // namespace

std::string LoginEntry::text() const {
    refuseInValue(name);
    refuseInValue(program);
    std::string command = "env";
    for (const auto& [variable, value] : environment)
        command += ' ' + word(variable + '=' + value);
    command += ' ' + word(program);
    // TryExec lets the desktop pass over the entry once the app is gone. The entry stays in the desktop's own list of
    // programs that start at login, where the user may switch it off.
    return fmt::format("{}\nType=Application\nName={}\nExec={}\n{}={}\n", group, name, command, programKey,
                       program.string());
}

bool LoginEntry::install(const Path& file) const {
    const std::string contents = text();
    if (readFile(file) == contents) return false;
    writeFileAtomically(file, contents);
    return true;
}

bool LoginEntry::uninstall(const Path& file) {
    std::error_code ignored;
    fs::remove(file, ignored);
    return !fs::exists(file, ignored);
}

bool LoginEntry::enabled(const Path& file) {
    std::error_code ignored;
    if (!fs::is_regular_file(file, ignored)) return false;
    // XFCE, LXQt and KDE switch an entry off with Hidden, GNOME, Cinnamon and MATE with a key of their own.
    for (const auto& [key, value] : keysOf(file))
        if ((key == "Hidden" && value == "true") ||
            (key.starts_with("X-") && key.ends_with("-Autostart-enabled") && value == "false"))
            return false;
    return true;
}

std::optional<Path> LoginEntry::programOf(const Path& file) {
    const auto keys = keysOf(file);
    const auto program = keys.find(std::string(programKey));
    if (program == keys.end() || program->second.empty()) return std::nullopt;
    return program->second;
}

} // namespace lumivar::platform
