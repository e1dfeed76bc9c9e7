#pragma once

#include "LumivarCore/wire/LinkKind.h"

#include <optional>
#include <string>

/// How a kind of link, or the lack of one, is shown.
namespace lumivar::LinkLabel {

std::string name(std::optional<LinkKind> kind);
/// One character, for places that hold only text.
std::string glyph(std::optional<LinkKind> kind);
/// A name for `Symbols::path`.
std::optional<std::string> symbol(std::optional<LinkKind> kind);

} // namespace lumivar::LinkLabel
