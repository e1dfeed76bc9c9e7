#include "LumivarSenderKit/ui/PopoverFeed.h"

#include "LumivarSenderKit/media/CameraExtension.h"
#include "LumivarSenderKit/media/driver/MicrophoneSetup.h"

namespace lumivar::sender::ui {

PopoverFeed::PopoverFeed(AppModel& model, Updates& updates, const Observable<bool>& isOpen, lumivar::ui::ViewHost& host)
    : model_(model), updates_(updates), isOpen_(isOpen), host_(host) {
    subscriptions_.push_back(model_.willChange().connect([this] { changed(); }));
    subscriptions_.push_back(updates_.willChange().connect([this] { changed(); }));
    subscriptions_.push_back(model_.settings().willChange().connect([this] { changed(); }));
    // The setup card and the devices card word the camera's row by where its installation stands.
    subscriptions_.push_back(CameraExtension::shared().state().onDidSet([this](const auto&) { changed(); }));
    // And the microphone's row by what its driver's setup is doing, which moves on while the popover is open.
    if (const MicrophoneSetup* microphone = model_.environment().microphone) {
        const auto redraw = [this](const auto&) { changed(); };
        subscriptions_.push_back(microphone->state().onDidSet(redraw));
        subscriptions_.push_back(microphone->step().onDidSet(redraw));
        subscriptions_.push_back(microphone->device().onDidSet(redraw));
        subscriptions_.push_back(microphone->update().onDidSet(redraw));
    }
    // The popover turns open before it is laid out, so the first picture is already the current one.
    subscriptions_.push_back(isOpen_.onDidSet([this](bool open) {
        if (open) host_.redraw();
    }));
}

void PopoverFeed::changed() {
    if (*isOpen_) host_.redrawSoon();
}

} // namespace lumivar::sender::ui
