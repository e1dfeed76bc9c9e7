#pragma once

#include "Platform/x11/X11Connection.h"

#include <cstdint>
#include <vector>

namespace lumivar::platform {

/// The items of a window's property, whatever their width: 32-bit ones as numbers, 8-bit ones (a text) a byte each.
/// Empty where the window or the property is missing or its items are 16 bits wide. A refusal is left for the
/// connection's next check.
std::vector<std::uint32_t> windowProperty(const X11Connection& connection, unsigned long window, const char* name);

} // namespace lumivar::platform
