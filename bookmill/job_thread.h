#pragma once
// Runs one bookmill job on a worker thread below normal priority. Progress reaches the window
// thread through a queued call; calls are coalesced so that a job reporting after every row
// never floods the window's event queue: the window always sees the latest row.
#include <QThread>

#include <atomic>
#include <functional>

#include "jobs.h"

namespace bookmill {

class JobThread : public QThread {
    Q_OBJECT
public:
    using Job = std::function<JobResult(const ProgressCallback&, const std::atomic<bool>*)>;
    explicit JobThread(Job job, QObject* parent = nullptr);
    ~JobThread() override;

    // Asks the job to stop after the row it is handling; the output is dropped.
    void requestStop() { stop_.store(true); }

signals:
    void progressed(qint64 index, qint64 total);
    void finishedJob(int kind, int code, const QString& message, const QString& detail);

protected:
    void run() override;

private:
    void deliverProgress();
    Job job_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> pending_{false};
    std::atomic<int64_t> index_{0};
    std::atomic<int64_t> total_{0};
};

}  // namespace bookmill
