#pragma once

#include "LumivarSenderKit/capture/TestPattern.h"

#include <memory>

namespace lumivar::sender {

/// The real test pattern; null in a program that has no fonts. Any thread.
///
/// It is drawn by the processor, row by row on all cores. The test is about the link, and on software Vulkan a shader
/// would take longer over each frame than the whole stream does.
std::unique_ptr<TestPattern> makeTestPattern();

} // namespace lumivar::sender
