#include "Platform/mainloop/MainQueue.h"

#include "Base/Saturate.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QPointer>

#include <atomic>

namespace lumivar::platform {

/// Runs one task for each turn of the loop, so that input and painting are never starved.
class MainQueue::Pump final : public QObject {
public:
    explicit Pump(std::shared_ptr<Agenda> agenda) : agenda_(std::move(agenda)) {}

    void wake() {
        if (!woken_.exchange(true)) QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }

private:
    void customEvent(QEvent*) override {
        woken_ = false;
        turn();
    }

    void timerEvent(QTimerEvent*) override { turn(); }

    void turn() {
        const Instant now = Clock::now();
        auto entry = agenda_->takeDue(now);
        // Armed before the task, which may enter a nested loop, and after it, since it may repeat.
        arm();
        if (!entry) return;
        const QPointer<Pump> alive(this);
        const auto agenda = agenda_;
        agenda->run(std::move(entry), now);
        if (alive) arm();
    }

    void arm() {
        if (const auto due = agenda_->nextDue())
            timer_.start(millisecondsUntil(*due), Qt::PreciseTimer, this);
        else
            timer_.stop();
    }

    static int millisecondsUntil(Instant due) {
        return saturate<int>(std::max(std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()), 0ms).count());
    }

    const std::shared_ptr<Agenda> agenda_;
    std::atomic<bool> woken_ = false;
    QBasicTimer timer_;
};

MainQueue::MainQueue() : pump_(std::make_unique<Pump>(agenda())) {}

MainQueue::~MainQueue() {
    // Another thread may have been the last to hold the queue, and a QObject dies only on its own.
    if (!isCurrent()) pump_.release()->deleteLater();
}

void MainQueue::wake() {
    pump_->wake();
}

} // namespace lumivar::platform
