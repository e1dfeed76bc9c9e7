#include "Platform/applications/FileViewer.h"

#include "Platform/posix/Process.h"

#include <QDesktopServices>
#include <QUrl>

#include <system_error>

namespace lumivar::platform {
namespace {

constexpr Duration answerTimeout = 5s;

QUrl urlOf(const Path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
}

} // namespace

void showInFileViewer(const Path& item) {
    // The file managers' common interface is the only one that selects the item. dbus-send splits its array at
    // commas, so the address has every character but the slashes escaped.
    const std::string uri =
        "file://" + QUrl::toPercentEncoding(QString::fromStdString(item.string()), "/").toStdString();
    try {
        if (runProcess({{"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.FileManager1",
                         "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                         "array:string:" + uri, "string:"}},
                       answerTimeout)
                .succeeded())
            return;
    } catch (const std::system_error&) {
        // Without dbus-send, the folder will do.
    }
    QDesktopServices::openUrl(urlOf(item.parent_path()));
}

} // namespace lumivar::platform
