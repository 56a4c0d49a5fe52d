#include "job_thread.h"

#include <QMetaObject>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace bookmill {

JobThread::JobThread(Job job, QObject* parent) : QThread(parent), job_(std::move(job)) {}

JobThread::~JobThread() {
    requestStop();
    wait();
}

void JobThread::run() {
#ifdef __linux__
    // Thread priorities of the normal scheduling class are all equal on Linux; a higher nice
    // value of this thread is what keeps the desktop responsive during a long job.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, tid, getpriority(PRIO_PROCESS, tid) + 5);
#endif
    const ProgressCallback progress = [this](int64_t index, int64_t total) {
        index_.store(index, std::memory_order_relaxed);
        total_.store(total, std::memory_order_relaxed);
        if (!pending_.exchange(true))
            QMetaObject::invokeMethod(this, &JobThread::deliverProgress, Qt::QueuedConnection);
    };
    const JobResult result = job_(progress, &stop_);
    emit finishedJob(result.kind, result.code, QString::fromStdString(result.message),
                     QString::fromStdString(result.detail));
}

void JobThread::deliverProgress() {
    pending_.store(false);
    emit progressed(index_.load(std::memory_order_relaxed), total_.load(std::memory_order_relaxed));
}

}  // namespace bookmill
