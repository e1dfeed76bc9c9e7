/*
 * Runs Qt's own file dialog modally with the message added to it, and gives back a path only for
 * an accepted choice.
 */
#include "LumivarSenderKit/app/SaveDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QStandardPaths>

namespace lumivar::sender {

std::optional<platform::Path> chooseSaveDestination(const std::string& name, const std::string& message) {
    // The desktop's own dialog could not show the message.
    QFileDialog dialog(nullptr, {}, {}, {});
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // An empty path would make QDir mean the current directory, which exists, so emptiness is
    // tested first.
    if (!downloads.isEmpty() && QDir(downloads).exists()) dialog.setDirectory(downloads);
    dialog.selectFile(QString::fromStdString(name));
    // If the dialog's layout is not a grid, the cast gives null and the dialog opens without the
    // message.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        auto* label = new QLabel(QString::fromStdString(message));
        // Markup characters in the message are shown as they stand.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
    }

    dialog.show();
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace lumivar::sender
