/*
 * Chooses and draws one page of the popover from the model's state, with a footer under every page
 * but the settings. While the popover is open, a timer refreshes the facts of the setup card, but
 * only if the last drawing contained that card. Drawing therefore has a side effect: body() clears
 * a flag, the page sets it again, and the timer reads it later. Sections remember whether they are
 * expanded through bindings that change a member and then ask for a redraw.
 */
#include "LumivarSenderKit/ui/PopoverView.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/views/Cards.h"
#include "LumivarCore/services/ui/views/Scrolling.h"
#include "LumivarSenderKit/ui/BrightnessCard.h"
#include "LumivarSenderKit/ui/PictureCard.h"
#include "LumivarSenderKit/ui/QualityCard.h"
#include "LumivarSenderKit/ui/ReceiversList.h"
#include "LumivarSenderKit/ui/SessionView.h"
#include "LumivarSenderKit/ui/SettingsPage.h"
#include "LumivarSenderKit/ui/SetupCard.h"
#include "LumivarSenderKit/ui/SoundCard.h"
#include "LumivarSenderKit/ui/UpdateViews.h"

namespace lumivar::sender::ui {
namespace {

using L10n::t;

constexpr int pageSpacing = 10;
// These keys name stored preferences; under a changed key the section would start folded again.
constexpr auto connectionKey = "popover.connection";
constexpr auto pictureKey = "popover.picture";
constexpr auto resourcesKey = "popover.resources";
constexpr auto hardwareKey = "popover.hardware";
constexpr int margin = 12;
constexpr auto setupInterval = 1s;

} // namespace

// `changed` is copied, not moved, because the pairing card needs it as well. Members are set up in
// the order of the header, so the subscription, declared last, comes after everything its callback
// uses. A section with no stored preference starts folded.
PopoverView::PopoverView(AppModel& model, Updates& updates, Queue& main, const Observable<bool>& isOpen, Action changed,
                         Action quit, Action relaunch)
    : model_(model), updates_(updates), changed_(changed), quit_(std::move(quit)), relaunch_(std::move(relaunch)),
      pairing_(model, main, changed), showConnection_(model.settings().defaults().flag(connectionKey).value_or(false)),
      showPicture_(model.settings().defaults().flag(pictureKey).value_or(false)),
      showResources_(model.settings().defaults().flag(resourcesKey).value_or(false)),
      showHardware_(model.settings().defaults().flag(hardwareKey).value_or(false)), main_(main),
      // A closed popover reads nothing.
      opening_(isOpen.onDidSet([this](bool open) {
          // Closing stops the timer, so that no ticks run for a popover nobody sees.
          if (!open) {
              setupTicks_.cancel();
              return;
          }
          // Read at once on opening, whatever page is shown, as the first tick comes only after a
          // full interval.
          model_.refreshSetup();
          setupTicks_ = main_.every(setupInterval, [this] {
              // The flag is tested at each tick, not when the timer starts, because the page can
              // change while the popover stays open.
              if (setupShown_) model_.refreshSetup();
          });
      })) {}

/// A session that connects or pairs is live before it streams, and a stream outlives its session by a moment.
bool PopoverView::isLive() const {
    return model_.isActive() || model_.snapshot->isStreaming;
}

View PopoverView::body() {
    // Takes the flag of the last drawing and clears it, so that page() can set it afresh below.
    // Comparing the two afterwards tells a card that has just appeared from one that was already
    // there.
    const bool setupWasShown = std::exchange(setupShown_, false);
    // Names the page for the scrolling column. The tests have to keep the same order as those in
    // page(), or the name and the content would disagree.
    const std::string page = *model_.showsSettings ? "settings"
                             : *model_.isTesting   ? "test"
                             : isLive()            ? "live"
                                                   : "main";
    // The column may take the whole height; its margins come on top, within the room that the placing leaves free.
    View body = padded(0, margin,
                       scrolling(*model_.popoverHeight, pageSpacing, page, padded(margin, 0, this->page()),
                                 *model_.showsSettings ? View() : padded(margin, 0, footer())));
    // A setup card that comes on screen reads its facts at once.
    if (setupShown_ && !setupWasShown) main_.post([this] { model_.refreshSetup(); });
    return body;
}

View PopoverView::page() {
    // Settings come before everything else, so they can be opened during a test or a session; a
    // test in turn hides the live page.
    if (*model_.showsSettings) {
        // The settings page counts as holding the setup card every time, with no look at its
        // content.
        showsSetup(true);
        return settingsPage(
            model_, updates_, [this] { model_.showsSettings.set(false); }, relaunch_);
    }
    if (*model_.isTesting) return testPage();
    if (isLive()) return liveView().controls(RowControls::overhanging);
    return mainColumn();
}

void PopoverView::showsSetup(bool shown) {
    // Only ever adds: a later call with false does not undo an earlier true. Clearing is left to
    // body().
    setupShown_ = setupShown_ || shown;
}

View PopoverView::mainColumn() {
    const auto& report = *model_.testReport;
    // Built ahead of the column because an empty view means there is no card to show, and the
    // timer has to know that.
    const View setup = setupCard(model_, /*always=*/false, relaunch_);
    showsSetup(bool(setup));
    return column(pageSpacing, {
                                   oneLine(Product::name(), styles::headline),
                                   setup,
                                   updateCard(updates_),
                                   report ? qualityCard(*report, /*testing=*/false) : View(),
                                   card(t("Receivers", "수신기"), {receiversList(model_, flag(showOthers_))}),
                               });
}

View PopoverView::testPage() {
    const auto& report = *model_.testReport;
    // The report's own receiver wins; the model's name fills in while there is no report or its
    // receiver is still empty.
    const std::string name = report && !report->receiver.empty() ? report->receiver : model_.receiverName();
    return column(pageSpacing, {
                                   oneLine(t("Quality test", "품질 테스트"), styles::headline),
                                   pairing_.view(),
                                   note(t(name + " shows full-motion frames at each size for a few seconds.",
                                          name + "에 크기별로 몇 초씩 전체가 움직이는 화면이 나옵니다.")),
                                   report ? qualityCard(*report, /*testing=*/true) : View(),
                               });
}

View PopoverView::liveView() {
    // May be empty; the hardware section below is built only with a peer to describe.
    const auto& peer = model_.snapshot->peer;
    return column(
        pageSpacing,
        {
            sessionHeader(model_),
            pairing_.view(),
            updateCard(updates_),
            soundCard(model_),
            model_.snapshot->isStreaming ? brightnessCard(model_) : View(),
            connectionSection(model_, preference(showConnection_, connectionKey)),
            pictureCard(model_, preference(showPicture_, pictureKey)),
            DeveloperTools::shown() ? resourcesSection(model_, preference(showResources_, resourcesKey)) : View(),
            peer ? hardwareSection(model_, *peer, preference(showHardware_, hardwareKey)) : View(),
        });
}

View PopoverView::footer() {
    const bool testing = *model_.isTesting;
    const bool live = isLive();
    const auto& message = *model_.lastMessage;
    // A lambda because the message may be absent: it is dereferenced only in the branches that
    // have checked it.
    const auto messageView = [&] { return text(*message, styles::caption, {.lines = 2}); };

    View middle;
    // One slot holds the most pressing item. A test comes before a session, so with both under way
    // the button stops the test. The message gets the slot only when neither runs; otherwise it
    // moves to a line of its own above the buttons.
    if (testing)
        middle = button(t("Stop", "멈춤"), [this] { model_.stopTest(); });
    else if (live)
        middle = button(t("Disconnect", "연결 끊기"), [this] { model_.disconnect(/*powerReceiver=*/true); });
    else if (message)
        middle = messageView();

    return column(pageSpacing,
                  {
                      divider(),
                      (testing || live) && message ? messageView() : View(),
                      line(defaultSpacing, {updateButton(updates_), middle, spacer(),
                                            button(t("Settings", "설정"), [this] { model_.showsSettings.set(true); },
                                                   {.shortcut = "Ctrl+,"}),
                                            button(t("Quit", "종료"), [this] { quit_(); }, {.shortcut = "Ctrl+Q"})}),
                  });
}

// The setter keeps a reference to the flag, so pass only a flag that lives as long as the views
// that use it, such as a member.
Binding<bool> PopoverView::flag(bool& flag) {
    return {flag, [this, &flag](bool on) {
                flag = on;
                changed_();
            }};
}

// Changes the member and stores it before the redraw, so the new drawing and the next launch both
// see the choice.
Binding<bool> PopoverView::preference(bool& flag, const char* key) {
    return {flag, [this, &flag, key](bool on) {
                flag = on;
                model_.settings().defaults().set(key, on);
                changed_();
            }};
}

} // namespace lumivar::sender::ui
