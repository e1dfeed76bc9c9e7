#include "LumivarCore/services/ui/AlertWindow.h"

#include "LumivarCore/services/L10n.h"
#include "LumivarCore/services/Product.h"
#include "LumivarCore/services/ui/TrayApplication.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace lumivar {
namespace {

/// The box gives its second label no plain-text mode, so both texts go in as escaped markup.
QString markup(const std::string& text) {
    return "<span style=\"white-space: pre-wrap\">" + QString::fromStdString(text).toHtmlEscaped() + "</span>";
}

} // namespace

bool showAlert(const Alert& alert) {
    // The move offer comes before the app proper, so the toolkit may not have started yet; it then starts on the
    // session's desktop, which the launch sequence has found runnable already.
    if (QCoreApplication::instance())
        QCoreApplication::setApplicationName(QString::fromStdString(Product::name()));
    else
        startTrayApplication(Product::name(), platform::DesktopSession::current());

    QMessageBox box;
    box.setWindowTitle(QCoreApplication::applicationName());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setIcon(alert.warning ? QMessageBox::Warning : QMessageBox::Information);
    box.setText("<b>" + markup(alert.message) + "</b>");
    box.setInformativeText(markup(alert.informative));

    std::vector<QPushButton*> buttons;
    for (const std::string& title : alert.buttons.empty() ? std::vector{L10n::t("OK", "확인")} : alert.buttons)
        buttons.push_back(box.addButton(QString::fromStdString(title).replace('&', "&&"),
                                        buttons.empty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole));
    box.setDefaultButton(buttons.front());
    box.setEscapeButton(buttons.back());

    box.show();
    box.activateWindow();
    box.exec();
    return box.clickedButton() == buttons.front();
}

} // namespace lumivar
