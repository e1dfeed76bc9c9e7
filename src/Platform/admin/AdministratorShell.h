#pragma once

#include <string>

namespace lumivar::platform {

/// Runs shell lines as root, once an administrator has agreed in the desktop's own dialog. Any thread; blocks while the
/// dialog is open and the line runs.
class AdministratorShell {
public:
    struct Outcome {
        /// The line's exit status; -1 when no dialog could be shown.
        int status = -1;
        /// What the line wrote on standard error, trimmed.
        std::string errors;
        /// The administrator said no, or closed the dialog: no failure of the line.
        bool cancelled = false;

        bool succeeded() const { return status == 0; }
    };

    virtual ~AdministratorShell() = default;

    /// The line is handed to `/bin/sh -c` as it stands.
    virtual Outcome run(const std::string& line) = 0;
};

} // namespace lumivar::platform
