#include "LumivarSenderKit/ui/PopoverFeed.h"

#include "LumivarSenderKit/media/CameraExtension.h"

namespace lumivar::sender::ui {

PopoverFeed::PopoverFeed(AppModel& model, Updates& updates, const Observable<bool>& isOpen, lumivar::ui::ViewHost& host)
    : model_(model), updates_(updates), isOpen_(isOpen), host_(host) {
    subscriptions_.push_back(model_.willChange().connect([this] { changed(); }));
    subscriptions_.push_back(updates_.willChange().connect([this] { changed(); }));
    subscriptions_.push_back(model_.settings().willChange().connect([this] { changed(); }));
    // The setup card and the devices card word the camera's row by where its installation stands.
    subscriptions_.push_back(CameraExtension::shared().state().onDidSet([this](const auto&) { changed(); }));
    // The popover turns open before it is laid out, so the first picture is already the current one.
    subscriptions_.push_back(isOpen_.onDidSet([this](bool open) {
        if (open) host_.redraw();
    }));
}

void PopoverFeed::changed() {
    if (*isOpen_) host_.redrawSoon();
}

} // namespace lumivar::sender::ui
