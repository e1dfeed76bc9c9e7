#pragma once

#include <QPainterPath>

#include <string_view>

/// The small pictures of the interface, drawn as outlines so that they take any colour and are sharp at any scale.
namespace lumivar::Symbols {

/// Symbols are designed in a square of this side, with y pointing down.
constexpr double canvas = 20;

enum class Weight { regular, bold, heavy };

/// The shape to fill; its bounding rectangle is its ink. An unknown name gives an empty one. Any thread.
QPainterPath path(std::string_view name, Weight weight = Weight::regular);

} // namespace lumivar::Symbols
