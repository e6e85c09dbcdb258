#include "platform/messaging/worker.h"

#include "platform/messaging/progresswindow.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace messaging {

void JobState::report(const QString &what, qint64 count)
{
    reportItems(what, count, 0);
}

void JobState::reportItems(const QString &what, qint64 count, qint64 total)
{
    QMutexLocker lock(&m_mutex);
    if (what != m_what)
        m_bytes = m_bytesTotal = 0; // a new step starts its byte count afresh
    m_what = what;
    m_count = count;
    m_total = total;
    ++m_reports;
}

void JobState::reportBytes(qint64 bytes, qint64 total)
{
    QMutexLocker lock(&m_mutex);
    m_bytes = bytes;
    m_bytesTotal = total;
    ++m_reports;
}

void JobState::setCancelHook(std::function<void()> hook)
{
    QMutexLocker lock(&m_hookMutex);
    m_cancelHook = std::move(hook);
}

void JobState::requestCancel()
{
    cancel = true;
    QMutexLocker lock(&m_hookMutex);
    if (m_cancelHook)
        m_cancelHook();
}

qint64 JobState::total() const
{
    QMutexLocker lock(&m_mutex);
    return m_total;
}

qint64 JobState::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

qint64 JobState::bytesTotal() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytesTotal;
}

quint64 JobState::reports() const
{
    QMutexLocker lock(&m_mutex);
    return m_reports;
}

QString JobState::what() const
{
    QMutexLocker lock(&m_mutex);
    return m_what;
}

qint64 JobState::count() const
{
    QMutexLocker lock(&m_mutex);
    return m_count;
}

SessionWorker::SessionWorker(std::unique_ptr<Engine> engine)
    : m_thread(new QThread), m_side(std::make_shared<Side>()),
      m_relay(new JobRelay, [](JobRelay *r) { r->deleteLater(); })
{
    m_side->engine = std::move(engine);
    m_thread->setObjectName(QStringLiteral("messaging-worker"));
    m_context = new QObject; // no parent: it lives on the worker thread
    m_context->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread->start();
}

SessionWorker::~SessionWorker()
{
    // The engine was made on the GUI thread but has only been used on the worker:
    // free it there, then stop the loop after every queued job has run.
    QMetaObject::invokeMethod(m_context, [side = m_side] {
        side->engine.reset();
        QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
    if (stuck()) {
        // An abandoned job still runs: ask it to stop, and never wait for it here on
        // the GUI thread. The thread object goes once the thread stops.
        m_current->requestCancel();
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
        return;
    }
    // Nothing runs: the teardown is quick (the session was signed off before).
    if (m_thread->wait(QDeadlineTimer(5000)))
        delete m_thread;
    else
        connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
}

void SessionWorker::post(std::function<void(Engine &)> fn)
{
    QMetaObject::invokeMethod(m_context, [side = m_side, fn = std::move(fn)] {
        if (side->engine)
            fn(*side->engine);
    }, Qt::QueuedConnection);
}

bool SessionWorker::stuck() const { return m_current && !m_current->finished; }

void SessionWorker::setDialogParent(QWidget *parent) { m_parent = parent; }

SessionWorker::Outcome SessionWorker::runBlocking(const std::shared_ptr<JobState> &job, const QString &what)
{
    m_busy = true;
    m_current = job;
    job->id = m_nextId++;
    job->report(what, 0);

    QWidget *parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    // Input is refused from the first moment; the window itself is only built and shown
    // when the action outlasts the delay.
    InputBlocker blocker(nullptr);
    std::unique_ptr<ProgressWindow> window;
    QEventLoop loop;
    Outcome outcome = Outcome::Finished;
    connect(m_relay.get(), &JobRelay::finished, &loop, [&](quint64 id) {
        if (id == job->id)
            loop.quit();
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, &loop, [&] {
        outcome = Outcome::Cancelled;
        loop.quit();
    });
    QTimer showTimer;
    showTimer.setSingleShot(true);
    connect(&showTimer, &QTimer::timeout, &loop, [&] {
        if (job->finished)
            return;
        window = std::make_unique<ProgressWindow>(parent, *job);
        window->setWindowModality(Qt::ApplicationModal);
        blocker.setAllowed(window.get());
        connect(window.get(), &ProgressWindow::cancelRequested, &loop, [&] {
            job->requestCancel();
            if (!giveUp.isActive())
                giveUp.start(3000);
        });
        window->show();
    });
    // The watchdog: an engine that stops reporting progress is given up.
    QTimer watchdog;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    quint64 lastReports = job->reports();
    connect(&watchdog, &QTimer::timeout, &loop, [&] {
        if (const quint64 reports = job->reports(); reports != lastReports) {
            lastReports = reports;
            sinceProgress.restart();
        } else if (sinceProgress.elapsed() >= m_stallLimitMs) {
            job->requestCancel();
            outcome = Outcome::Stalled;
            loop.quit();
        }
    });
    watchdog.start(std::max(10, std::min(1000, m_stallLimitMs / 4)));

    QMetaObject::invokeMethod(m_context, [job, side = m_side, relay = m_relay] {
        if (side->engine)
            job->work(*side->engine, *job);
        job->finished = true;
        emit relay->finished(job->id);
    }, Qt::QueuedConnection);

    showTimer.start(kProgressDelayMs);
    loop.exec();
    if (window)
        window->hide();
    m_busy = false;
    if (job->finished)
        return Outcome::Finished; // a result that arrived is kept, cancel or not
    return outcome == Outcome::Finished ? Outcome::Cancelled : outcome;
}

} // namespace messaging
