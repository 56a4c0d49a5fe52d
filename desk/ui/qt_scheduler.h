#pragma once
// The game session's timers on Qt's event loop: each started timer is a QTimer owned here.
#include <functional>
#include <map>
#include <memory>

#include <QObject>
#include <QTimer>

#include "app/interfaces.h"

namespace desk::ui {

class QtScheduler : public Scheduler {
public:
    QtScheduler() = default;
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    int Start(int intervalMs, bool repeat, std::function<void()> callback) override;
    // Stopping an unknown or finished timer does nothing; a timer may stop itself from its
    // own callback.
    void Stop(int id) override;
    // Every timer stopped (shutdown).
    void StopAll();
    bool Running(int id) const { return timers_.count(id) != 0; }
    int runningCount() const { return static_cast<int>(timers_.size()); }

private:
    std::map<int, std::unique_ptr<QTimer>> timers_;
    int nextId_ = 1;
};

}  // namespace desk::ui
