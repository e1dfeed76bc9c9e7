/*
 * Lays out the version, a link to the acknowledgements and up to two action buttons in one card.
 * Whatever is not available, be it the acknowledgements or an action, leaves an empty View in its
 * place in the list. The actions are taken by value and moved into their buttons, after the test
 * for an empty one.
 */
#include "LumivarSenderKit/ui/AboutCard.h"

#include "LumivarCore/services/AppVersion.h"
#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/views/Cards.h"

#include <QDesktopServices>
#include <QUrl>

namespace lumivar::sender::ui {

using L10n::t;

View aboutCard(Action saveReceiver, Action uninstall) {
    const auto notices = AppVersion::acknowledgements();
    const std::string receiver = Product::receiverName();
    const std::string name = Product::name();
    return card(
        t("About", "정보"),
        {
            line(defaultSpacing,
                 {text(AppVersion::label(), styles::caption, {.lines = 1, .selectable = true}), spacer(),
                  notices ? linkButton(
                                t("Acknowledgements", "감사의 말"),
                                [path = *notices] {
                                    // The path is copied into this handler because a click comes
                                    // after the function has returned and its notices are gone.
                                    QDesktopServices::openUrl(
                                        QUrl::fromLocalFile(QString::fromStdString(path.string())));
                                },
                                11)
                          : View()}),
            saveReceiver ? linkButton(t("Save " + receiver + " for the iMac…", "iMac용 " + receiver + " 저장…"),
                                      std::move(saveReceiver), 11)
                               .help(t("For an iMac without it: AirDrop or a USB stick takes it there. Later "
                                       "versions come over the cable",
                                       "수신기가 없는 iMac용: AirDrop이나 USB 메모리로 옮기세요. 이후 버전은 "
                                       "케이블로 전달됩니다"))
                         : View(),
            uninstall ? linkButton(t("Uninstall " + name + "…", name + " 제거…"), std::move(uninstall), 11) : View(),
        });
}

} // namespace lumivar::sender::ui
