#pragma once

#include "Platform/displays/Displays.h"

#include <gtest/gtest.h>

namespace lumivar::test {

/// Adds a display through a desktop that makes it at once, as RandR and the fakes do; throws what refused it.
inline platform::DisplayID addedNow(platform::Displays& displays, const platform::VirtualDisplayRequest& request) {
    std::optional<platform::DisplayID> added;
    std::exception_ptr refusal;
    bool answered = false;
    displays.addVirtual(request, [&](std::optional<platform::DisplayID> display, std::exception_ptr error) {
        added = display;
        refusal = error;
        answered = true;
    });
    if (!answered) throw std::logic_error("the desktop did not add the display at once");
    if (refusal) std::rethrow_exception(refusal);
    return *added;
}

} // namespace lumivar::test
