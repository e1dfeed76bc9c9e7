#pragma once

#include "Base/Lifetime.h"
#include "LumivarSenderKit/app/model/ModelContext.h"
#include "LumivarSenderKit/media/driver/MicrophoneSetup.h"

namespace lumivar::sender {

/// Reads the facts of the setup checklist: what asks the sound server or the cameras in the background, the rest on
/// the main queue. One reading at a time. The microphone's driver is read by its setup, which then shows this reading
/// too, so that the card's row and the setup's state never disagree. Main queue.
class SetupReader {
public:
    SetupReader(ModelContext& context, SetupChecklist& checklist);

    /// Does nothing while a reading is under way.
    void refresh();
    bool reading() const { return reading_; }

private:
    void finish(const SetupChecklist::Devices& devices, const std::optional<MicrophoneSetup::Reading>& driver);

    ModelContext& context_;
    SetupChecklist& checklist_;
    bool reading_ = false;
    Subscription network_;
    Lifetime lifetime_;
};

} // namespace lumivar::sender
