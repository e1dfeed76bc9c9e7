#pragma once

#include <string>

namespace lumivar {

namespace HardwareModel {
/// Such as "iMac20,1"; empty when the machine does not tell.
std::string identifier();
} // namespace HardwareModel

namespace ComputerName {
/// As it was when first asked for.
const std::string& current();
} // namespace ComputerName

namespace SystemName {
/// This system as people know it, such as "Debian GNU/Linux 12 (bookworm)", as it was when first asked for. What the
/// app shows of its own system; peers' version gates read `platform::SystemVersion` instead.
const std::string& current();
} // namespace SystemName

namespace MacModels {
/// The marketing name of a model, or the identifier itself when it is not a known one.
std::string name(const std::string& identifier);
} // namespace MacModels

} // namespace lumivar
