#pragma once

#include "LumivarCore/services/ui/views/Pickers.h"
#include "LumivarCore/wire/ReceiverOptions.h"

#include <functional>

namespace lumivar::sender::ui {

using namespace lumivar::ui;

/// The screen picker's items: the automatic choice, the receiver's screens, and a chosen screen that is not connected,
/// which must still be there to be shown as the choice. Keys, with the empty text for the automatic choice.
Options<std::string> screenChoices(const ReceiverOptions& options);

/// The receiver's own display settings, changed from here: each change sets one field, and goes to the receiver at
/// once. The card keeps nothing, and shows what `options` says.
View receiverOptionsCard(const ReceiverOptions& options, const std::string& receiver,
                         const std::function<void(ReceiverOptionsChange)>& edit);

} // namespace lumivar::sender::ui
