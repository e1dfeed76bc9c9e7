/*
 * Runs the queue on a real Qt event loop, with work posted from a second thread that opens a
 * nested loop.
 */
#include "Platform/mainloop/MainQueue.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace lumivar::platform {
namespace {

TEST(MainQueue, TakesWorkFromOtherThreadsAndKeepsItsTimersGoingInsideANestedLoop) {
    int count = 0;
    QCoreApplication application(count, nullptr);
    MainQueue queue;
    QEventLoop dialog;
    int beats = 0;
    const Timer heartbeat = queue.every(1ms, [&] {
        // Beats count only while the nested loop runs, so a timer that stalled there would leave
        // `dialog.exec()` waiting forever.
        if (dialog.isRunning() && ++beats == 3) dialog.quit();
    });
    const std::jthread other([&] {
        queue.post([&] {
            EXPECT_TRUE(queue.isCurrent());
            dialog.exec();
            QCoreApplication::quit();
        });
    });
    QCoreApplication::exec();
    EXPECT_EQ(beats, 3);
}

} // namespace
} // namespace lumivar::platform
