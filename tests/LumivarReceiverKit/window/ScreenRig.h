/*
 * Puts a real ReceiverScreen on an X11 desktop, with fakes for power, input idle and backlight,
 * and offers the steps of a session: configure, send a picture, end. The screen, the displays and
 * the window manager share one manual queue, which pass advances before it draws a frame that was
 * asked for. While soon waits, it handles Qt's events and the work that is due. Results are read
 * from the desktop's pixels, where a wallpaper of a known colour tells the bare desktop from the
 * picture.
 */
#pragma once

#include "LumivarReceiverKit/window/ReceiverScreen.h"
#include "Platform/posix/Process.h"
#include "Platform/x11/X11WindowManager.h"
#include "Platform/x11/displays/X11Displays.h"
#include "support/Eventually.h"
#include "support/FakeBacklight.h"
#include "support/FakeInputIdle.h"
#include "support/FakePower.h"
#include "support/TemporaryFolder.h"
#include "support/TileFrames.h"
#include "support/ValidatedGPU.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <gmock/gmock.h>

namespace lumivar::test {

/// The real screen on the lab's desktop of 1920 by 1080 pixels. Its time passes only in `pass`, so an animation can be
/// looked at in any of its moments.
class ScreenRig : public testing::Test {
protected:
    static constexpr QRgb black = 0x000000;
    static constexpr QRgb desktop = 0x206020;
    /// The quarters of the picture, in reading order.
    static constexpr QRgb quarters[]{0xC04040, 0x4080C0, 0xE0C040, 0x9050B0};

    static void SetUpTestSuite() {
        // QApplication keeps references to the count and the arguments, so they must live as long
        // as it does.
        static int count = 1;
        static char name[] = "window_tests";
        static char* arguments[]{name, nullptr};
        // A process can have just one application, so later suites reuse the first, and it is
        // never deleted.
        if (!qApp) new QApplication(count, arguments);
    }

    void SetUp() override {
        wallpaper.setGeometry(qApp->primaryScreen()->geometry());
        wallpaper.showFullScreen();
        // There is no screen yet. The pass inside soon does not touch it, because redrawWanted is
        // still false.
        ASSERT_TRUE(soon([&] { return showsDesktop(); }));
        makeScreen(false);
    }

    void makeScreen(bool windowed) {
        // The rig lets go of the old screen before it makes the new one, so that the two need not
        // share the display.
        screen.reset();
        screen = receiver::ReceiverScreen::make(
            {queue, displays, power, idle, windowManager, backlight, defaults, {validatedGPU()}, nullptr, lane, queue},
            windowed, displays.main().value().id);
        // Only notes the wish. Drawing waits for the next pass, so a redraw never runs inside the
        // call that asked for it.
        screen->setOnRedrawNeeded([this] { redrawWanted = true; });
    }

    template <class Condition>
    [[nodiscard]] bool soon(Condition condition) {
        return eventually([&] {
            QCoreApplication::processEvents();
            // Runs what is due without moving time, so an animation stands still however long the
            // wait takes.
            pass(0s);
            return static_cast<bool>(condition());
        });
    }

    /// Draws only the last of the frames that are asked for meanwhile.
    void pass(Duration duration) {
        queue->advance(duration);
        // The flag is cleared before drawing, so a request made during the redraw survives until
        // the next pass.
        if (std::exchange(redrawWanted, false)) screen->redraw();
    }

    void configure(PixelSize pixels = {1920, 1080}, bool test = false) {
        // Kept for sendPicture, which takes the picture's size from it and so must come after
        // configure.
        config = {.streamPixels = pixels, .test = test, .frameRate = 60};
        screen->prepare(config);
        screen->begin(config);
    }

    void sendPicture() {
        const TileGeometry geometry{int(config.streamPixels.width), int(config.streamPixels.height)};
        const auto block = [&](TileFormat, int x, int y) {
            // The row counts 2 and the column 1. In 1920 by 1080 a block at (960, 0) gives 2 * 0 +
            // 1, the upper right quarter, and one at (960, 540) gives 3.
            return flatBlock(quarters[2 * (y >= geometry.height / 2) + (x >= geometry.width / 2)]);
        };
        // A failed assertion leaves only this helper, and its caller goes on.
        ASSERT_TRUE(screen->showTiles(tileFrame(geometry, allTiles(geometry), block), true, false));
    }

    /// Up to the moment when the picture has opened.
    void stream(PixelSize pixels = {1920, 1080}) {
        configure(pixels);
        sendPicture();
        ASSERT_TRUE(soon([&] { return screen->isShown(); }));
        pass(1200ms);
    }

    void endSession(bool relink = false) {
        screen->releaseDecodeResources();
        screen->end("over", relink);
    }

    // Window 0 stands for the whole desktop, so the capture holds whatever is on top there, not
    // just the stream's window.
    static QImage capture() { return qApp->primaryScreen()->grabWindow(0).toImage(); }
    static QRgb pixel(int x, int y) {
        // The mask drops the alpha byte, which the colour constants do not have.
        return qApp->primaryScreen()->grabWindow(0, x, y, 1, 1).toImage().pixel(0, 0) & 0xFFFFFF;
    }

    /// Debanding adds a little noise.
    static bool shows(int x, int y, QRgb wanted) {
        const QRgb seen = pixel(x, y);
        // The worst channel decides: 0xC34040 still passes for 0xC04040, while 0xC44040 does not.
        return std::max({std::abs(qRed(seen) - qRed(wanted)), std::abs(qGreen(seen) - qGreen(wanted)),
                         std::abs(qBlue(seen) - qBlue(wanted))}) <= 3;
    }

    static bool showsPicture(QRect frame = {0, 0, 1920, 1080}) {
        // QRect's right and bottom are the last pixels inside, 1919 and 1079 here. Looking at the
        // very corners also proves that the picture fills the frame.
        return shows(frame.left(), frame.top(), quarters[0]) && shows(frame.right(), frame.top(), quarters[1]) &&
               shows(frame.left(), frame.bottom(), quarters[2]) && shows(frame.right(), frame.bottom(), quarters[3]);
    }

    static bool showsDesktop() { return shows(960, 540, desktop) && shows(5, 1070, desktop); }

    /// Saves the screen where the lab keeps its pictures.
    static void keep(const std::string& name) {
        // Without the variable nothing is saved.
        if (const char* folder = std::getenv("LAB_KEEP"))
            capture().save(QString::fromStdString(std::string(folder) + "/window-" + name + ".png"));
    }

    static CursorImage whiteCursor(int side, int hot) {
        QImage picture(side, side, QImage::Format_ARGB32);
        picture.fill(Qt::white);
        return {side, side, hot, hot, encode(picture, "png")};
    }

    static Bytes encode(const QImage& picture, const char* format) {
        QBuffer buffer;
        picture.save(&buffer, format);
        return Bytes::copy(buffer.data().toStdString());
    }

    static void run(std::vector<std::string> arguments) {
        const auto result = platform::runProcess({std::move(arguments)}, patience);
        ASSERT_TRUE(result.succeeded()) << result.errors;
    }

    /// Null when there is none.
    QWindow* streamWindow() const {
        // The wallpaper is visible too but has no title, which is how the two are told apart.
        for (QWindow* window : qApp->topLevelWindows())
            if (!window->title().isEmpty() && window->isVisible()) return window;
        return nullptr;
    }

    struct Wallpaper final : QRasterWindow {
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect({}, size()), QColor(desktop)); }
    };

    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>();
    // Decoding runs on the same queue, so it too moves on only when the queue is run.
    const receiver::DecodeLane lane{queue};
    platform::X11Displays displays{queue};
    platform::X11WindowManager windowManager{queue};
    FakePower power;
    FakeInputIdle idle{queue};
    FakeBacklight backlight;
    TemporaryFolder folder;
    platform::Defaults defaults{folder / "defaults.json"};
    Wallpaper wallpaper;
    StreamConfig config;
    bool redrawWanted = false;
    // Declared last and so destroyed first, while the queue, the displays and the fakes it was
    // made with still exist.
    std::shared_ptr<receiver::ReceiverScreen> screen;
};

} // namespace lumivar::test
