#include "Platform/admin/PkexecShell.h"

#include "Base/Log.h"
#include "Platform/posix/Process.h"

#include <system_error>

namespace lumivar::platform {
namespace {

/// What pkexec answers when the authentication dialog was dismissed. A refusal, after wrong passwords or for want of an
/// agent to ask, is 127, and a failure worth showing.
constexpr int dismissed = 126;

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

AdministratorShell::Outcome PkexecShell::run(const std::string& line) {
    try {
        // pkexec finds no program by PATH and gives the line a clean environment of root's.
        const ProcessResult result = runProcess({{"pkexec", "/bin/sh", "-c", line}});
        return {.status = result.status, .errors = trimmed(result.errors), .cancelled = result.status == dismissed};
    } catch (const std::system_error& error) {
        logLine("admin: pkexec cannot be started (" + error.code().message() + "); install the Debian package pkexec");
        return {};
    }
}

} // namespace lumivar::platform
