#pragma once

#include "LumivarSenderKit/app/model/Upkeep.h"

/// Saving the receiver app that this app carries, for a computer that does not have it yet: its later versions come
/// over the cable.
namespace lumivar::sender::ReceiverExport {

/// Asks where to, copies the archive there and shows it; a failure is told in an alert. Main queue; blocks in the
/// dialogs.
void save(const Upkeep& upkeep);

/// Puts a copy of the file at the destination in one step, so that a file that was there stays whole until the copy
/// is. Nothing of the copy is left when it fails. Throws `std::system_error`.
void copyInPlace(const platform::Path& file, const platform::Path& destination);

} // namespace lumivar::sender::ReceiverExport
