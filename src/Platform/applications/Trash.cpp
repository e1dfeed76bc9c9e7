#include "Platform/applications/Trash.h"

#include "Platform/folders/Folders.h"

#include <QFile>

namespace lumivar::platform {

void moveToTrash(const Path& item) {
    // Qt makes the trash, but not the folder that holds it.
    std::error_code ignored;
    std::filesystem::create_directories(Folders::current().data, ignored);

    QFile file(item);
    if (!file.moveToTrash()) throw std::runtime_error(item.string() + ": " + file.errorString().toStdString());
}

} // namespace lumivar::platform
