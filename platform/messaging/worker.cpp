#include "platform/messaging/worker.h"

#include "platform/messaging/progresswindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace messaging {

void JobState::report(const QString &what, qint64 count)
{
    QMutexLocker lock(&m_mutex);
    m_what = what;
    m_count = count;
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

SessionWorker::SessionWorker(std::unique_ptr<Engine> engine) : m_engine(std::move(engine))
{
    m_thread.setObjectName(QStringLiteral("messaging-worker"));
    m_context = new QObject; // no parent: it lives on the worker thread
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start();
}

SessionWorker::~SessionWorker()
{
    // The engine was made on the GUI thread but has only been used on the worker:
    // free it there, then stop the loop after every queued job has run.
    QMetaObject::invokeMethod(m_context, [this] {
        m_engine.reset();
        QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
    m_thread.wait();
}

void SessionWorker::setDialogParent(QWidget *parent) { m_parent = parent; }

bool SessionWorker::runBlocking(const std::shared_ptr<JobState> &job, const QString &what)
{
    m_busy = true;
    job->id = m_nextId++;
    job->report(what, 0);

    QWidget *parent = m_parent ? m_parent.data() : QApplication::activeWindow();
    // Input is refused from the first moment; the window itself is only built and shown
    // when the action outlasts the delay.
    InputBlocker blocker(nullptr);
    std::unique_ptr<ProgressWindow> window;
    QEventLoop loop;
    bool abandoned = false;
    connect(this, &SessionWorker::jobFinished, &loop, [&](quint64 id) {
        if (id == job->id)
            loop.quit();
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, &loop, [&] {
        abandoned = true;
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
            job->cancel = true;
            if (!giveUp.isActive())
                giveUp.start(3000);
        });
        window->show();
    });

    Engine *engine = m_engine.get();
    QMetaObject::invokeMethod(m_context, [this, job, engine] {
        if (engine)
            job->work(*engine, *job);
        job->finished = true;
        emit jobFinished(job->id);
    }, Qt::QueuedConnection);

    showTimer.start(kProgressDelayMs);
    loop.exec();
    if (window)
        window->hide();
    m_busy = false;
    if (abandoned && !job->finished)
        return false;
    if (job->cancel && !job->finished)
        return false;
    return job->finished.load();
}

} // namespace messaging
