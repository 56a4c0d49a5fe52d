#include "ui/qt_scheduler.h"

namespace desk::ui {

QtScheduler::~QtScheduler() {
    for (auto& [id, timer] : timers_) timer->stop();
    timers_.clear();
}

int QtScheduler::Start(int intervalMs, bool repeat, std::function<void()> callback) {
    const int id = nextId_++;
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(intervalMs < 0 ? 0 : intervalMs);
    timer->setSingleShot(!repeat);
    QTimer* raw = timer.get();
    QObject::connect(raw, &QTimer::timeout, raw, [this, id, repeat, callback = std::move(callback)]() {
        // A one-shot timer is forgotten before its callback runs, so the callback may start a new
        // one; the QTimer itself is deleted later, outside its own signal.
        if (!repeat) {
            auto found = timers_.find(id);
            if (found != timers_.end()) {
                found->second.release()->deleteLater();
                timers_.erase(found);
            }
        }
        if (callback) callback();
    });
    timers_.emplace(id, std::move(timer));
    raw->start();
    return id;
}

void QtScheduler::Stop(int id) {
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    QTimer* timer = found->second.release();
    timers_.erase(found);
    timer->stop();
    timer->deleteLater();  // the callback that stops it may still be running inside its signal
}

void QtScheduler::StopAll() {
    while (!timers_.empty()) Stop(timers_.begin()->first);
}

}  // namespace desk::ui
