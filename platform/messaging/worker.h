#pragma once
// One worker thread per session: every engine call runs there, one at a time. The
// caller on the GUI thread waits inside the progress window; results come back as
// values. Cancel sets a flag the engine checks between steps and runs the engine's
// cancel hook, which ends a blocking read at once; an engine that still does not stop
// within a few seconds is left to finish on its own and its result is dropped. An
// engine that reports no progress (items or bytes) for twice the network timeout is
// given up as a network failure, the same way. Jobs own what they touch (engine,
// relay), so a job left running never reaches a destroyed worker.

#include "platform/messaging/engine.h"

#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace messaging {

class JobState : public Progress
{
public:
    bool cancelled() const override { return cancel.load(); }
    void report(const QString &what, qint64 count) override;
    void reportItems(const QString &what, qint64 count, qint64 total) override;
    void reportBytes(qint64 bytes, qint64 total) override;
    void setCancelHook(std::function<void()> hook) override;
    QString what() const;
    qint64 count() const;
    qint64 total() const; // 0 when unknown
    qint64 bytes() const; // moved so far in the current step
    qint64 bytesTotal() const;
    quint64 reports() const; // changes with every report: the watchdog's sign of life
    // Any thread: sets the flag and runs the engine's hook, which ends a blocking wait.
    void requestCancel();

    std::atomic_bool cancel{false};
    std::atomic_bool finished{false};
    quint64 id = 0;
    std::function<void(Engine &, Progress &)> work;

private:
    mutable QMutex m_mutex;
    QString m_what;
    qint64 m_count = 0;
    qint64 m_total = 0;
    qint64 m_bytes = 0;
    qint64 m_bytesTotal = 0;
    quint64 m_reports = 0;
    QMutex m_hookMutex; // held while the hook runs, so it never runs after replacement
    std::function<void()> m_cancelHook;
};

// Carries a job's end from the worker thread to the GUI thread.
class JobRelay : public QObject
{
    Q_OBJECT
signals:
    void finished(quint64 id);
};

class SessionWorker : public QObject
{
    Q_OBJECT
public:
    explicit SessionWorker(std::unique_ptr<Engine> engine);
    // Deletes the engine on its thread, then stops the thread and waits for it.
    ~SessionWorker() override;

    // Runs fn on the worker thread and waits in the progress window. A cancel gives
    // errc::UserCancel; a second call while one runs gives errc::MessageInUse.
    template <class T>
    Result<T> call(const QString &what, std::function<Result<T>(Engine &, Progress &)> fn)
    {
        if (m_busy)
            return fail(errc::MessageInUse, QStringLiteral("The messaging service is busy with another request."));
        auto out = std::make_shared<std::optional<Result<T>>>();
        auto job = std::make_shared<JobState>();
        job->work = [out, fn = std::move(fn)](Engine &e, Progress &p) {
            // Nothing may leave the worker thread as an exception.
            try {
                out->emplace(fn(e, p));
            } catch (const std::exception &ex) {
                out->emplace(fail(errc::EngineFailure, QStringLiteral("The messaging service failed: %1")
                                                           .arg(QString::fromLocal8Bit(ex.what()))));
            } catch (...) {
                out->emplace(fail(errc::EngineFailure, QStringLiteral("The messaging service failed.")));
            }
        };
        const Outcome outcome = runBlocking(job, what);
        if (outcome == Outcome::Stalled)
            return fail(errc::NetworkFailure, QStringLiteral("The server did not answer in time."));
        if (outcome == Outcome::Cancelled || !out->has_value())
            return fail(errc::UserCancel, QStringLiteral("The operation was cancelled."));
        return std::move(**out);
    }

    // Runs fn on the worker thread after what is queued, without waiting and without
    // a progress window (for teardown, where no event loop may run).
    void post(std::function<void(Engine &)> fn);

    bool busy() const { return m_busy; }
    // A job was given up (cancelled or stalled) and still runs on the worker thread.
    bool stuck() const;
    void setDialogParent(QWidget *parent);
    // How long a job may go without progress before it counts as a network failure.
    void setStallLimit(int milliseconds) { m_stallLimitMs = milliseconds; }

private:
    enum class Outcome { Finished, Cancelled, Stalled };
    Outcome runBlocking(const std::shared_ptr<JobState> &job, const QString &what);

    struct Side
    {
        std::unique_ptr<Engine> engine; // touched only on the worker thread
    };
    QThread *m_thread;                 // deleted once it has stopped
    QObject *m_context = nullptr;      // lives on m_thread
    std::shared_ptr<Side> m_side;
    std::shared_ptr<JobRelay> m_relay; // GUI thread
    QPointer<QWidget> m_parent;
    std::shared_ptr<JobState> m_current; // the last job started
    bool m_busy = false;
    quint64 m_nextId = 1;
    int m_stallLimitMs = kNetworkTimeoutSeconds * 2000;
};

} // namespace messaging
