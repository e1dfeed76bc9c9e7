#include "Platform/launch/UserUnit.h"

#include <fmt/format.h>

#include <system_error>

namespace lumivar::platform {
namespace {

namespace fs = std::filesystem;

/// The colon keeps systemd from expanding "$" in the command.
constexpr std::string_view programOpening = "\nExecStart=\":";

/// systemd refuses a program whose path holds a quote, a backslash or a control character, however it is escaped.
std::string escaped(const std::string& value) {
    std::string result;
    for (const char character : value) {
        if (std::iscntrl(static_cast<unsigned char>(character)) || character == '"' || character == '\'' ||
            character == '\\')
            throw std::system_error(std::make_error_code(std::errc::invalid_argument),
                                    "systemd takes no quote, backslash or control character in " + value);
        result += character;
        if (character == '%') result += '%';
    }
    return result;
}

Path loginLink(const Path& file) {
    return file.parent_path() / "graphical-session.target.wants" / file.filename();
}

} // namespace

std::string UserUnit::text() const {
    std::string service = fmt::format("{}{}\"\n", programOpening, escaped(program));
    for (const auto& [name, value] : environment)
        service += fmt::format("Environment=\"{}={}\"\n", escaped(name), escaped(value));
    if (log) service += fmt::format("StandardOutput=append:{0}\nStandardError=append:{0}\n", escaped(*log));
    if (!finalStatuses.empty()) service += fmt::format("RestartPreventExitStatus={}\n", fmt::join(finalStatuses, " "));

    // KillMode=process lets the helper that opens the app again outlive it.
    std::string unit = fmt::format(R"([Unit]
Description={}
After=graphical-session.target
PartOf=graphical-session.target
StartLimitIntervalSec=0

[Service]
Type=exec{}Restart=on-failure
RestartSec={}
KillMode=process
)",
                                   escaped(description), service, restartDelay.count());
    if (startsWithSession) unit += "\n[Install]\nWantedBy=graphical-session.target\n";
    return unit;
}

bool UserUnit::install(const Path& file) const {
    const std::string contents = text();
    // systemd opens the log before it starts the program, and makes no folder for it.
    if (log) fs::create_directories(log->parent_path());

    const bool differs = readFile(file) != contents;
    if (differs) writeFileAtomically(file, contents);

    const Path link = loginLink(file);
    if (!startsWithSession) {
        // The link of a unit that started with the session before would start it beside what starts it now.
        std::error_code ignored;
        const bool unlinked = fs::remove(link, ignored);
        fs::remove(link.parent_path(), ignored);
        return unlinked || differs;
    }
    if (fs::is_symlink(link)) return differs;
    fs::create_directories(link.parent_path());
    fs::create_symlink(".." / file.filename(), link);
    return true;
}

bool UserUnit::uninstall(const Path& file) {
    std::error_code ignored;
    fs::remove(loginLink(file), ignored);
    // This fails, as it should, while other units are in the folder.
    fs::remove(loginLink(file).parent_path(), ignored);
    fs::remove(file, ignored);
    return !fs::exists(file, ignored);
}

std::optional<Path> UserUnit::programOf(const Path& file) {
    const std::string contents = readFile(file).value_or("");
    const std::size_t opening = contents.find(programOpening);
    if (opening == std::string::npos) return std::nullopt;

    std::string program;
    for (std::size_t at = opening + programOpening.size(); at < contents.size(); at += contents[at] == '%' ? 2 : 1) {
        if (contents[at] == '"') return program;
        program += contents[at];
    }
    return std::nullopt;
}

} // namespace lumivar::platform
