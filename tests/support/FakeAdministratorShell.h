#pragma once

#include "Platform/admin/AdministratorShell.h"

#include <string>
#include <vector>

namespace lumivar::test {

/// An administrator who answers each line with the same outcome, and keeps the lines.
struct FakeAdministratorShell final : platform::AdministratorShell {
    Outcome run(const std::string& line) override {
        lines.push_back(line);
        return outcome;
    }

    Outcome outcome{.status = 0};
    std::vector<std::string> lines;
};

} // namespace lumivar::test
