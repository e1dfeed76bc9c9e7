#include "LumivarReceiverKit/app/ScreenSnapshot.h"

#include "Platform/folders/Folders.h"

#include <QApplication>
#include <QBuffer>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumivar::receiver::ScreenSnapshot {
namespace {

/// Closes the descriptor when it goes.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace

std::filesystem::path place() {
    return platform::Folders::current().runtime / "lumivar-screen.png";
}

void write() {
    QRect shown;
    for (const QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) shown |= window->frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(shown.center());
    if (shown.isEmpty() || !screen) return;

    // The stream is drawn by the GPU, where a widget's own picture would miss it; the screen has it.
    const QRect area = shown.translated(-screen->geometry().topLeft());
    const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    QByteArray png;
    QBuffer buffer(&png);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) return;
    writePrivately(place(), std::as_bytes(std::span(png.constData(), static_cast<std::size_t>(png.size()))));
}

bool writePrivately(const std::filesystem::path& file, std::span<const std::byte> bytes) {
    // Without O_NONBLOCK a pipe left at the name would hold the main thread until someone read it.
    const Descriptor out{
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR)};
    struct stat facts {};
    if (out.fd < 0 || ::fstat(out.fd, &facts) != 0) return false;
    // Another user's file, or one with a second name that someone else could read it by.
    if (!S_ISREG(facts.st_mode) || facts.st_uid != ::geteuid() || facts.st_nlink != 1) return false;
    if (::fchmod(out.fd, S_IRUSR | S_IWUSR) != 0 || ::ftruncate(out.fd, 0) != 0) return false;
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t written = ::write(out.fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace lumivar::receiver::ScreenSnapshot
