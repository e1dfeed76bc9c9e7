#pragma once

#include "Platform/admin/AdministratorShell.h"

namespace lumivar::platform {

/// Through polkit's `pkexec`, whose agent asks for the password. Any thread.
class PkexecShell final : public AdministratorShell {
public:
    Outcome run(const std::string& line) override;
};

} // namespace lumivar::platform
