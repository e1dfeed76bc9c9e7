#pragma once

#include "LumivarCore/services/Alert.h"

namespace lumivar {

/// Shows the alert in front of all other windows until it is answered; closing it chooses the last button. Answers
/// whether the first was chosen. Main thread; the main queue keeps running meanwhile.
bool showAlert(const Alert& alert);

} // namespace lumivar
