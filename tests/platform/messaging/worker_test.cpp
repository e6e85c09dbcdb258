// The session worker: results cross threads as values, a silent engine is given up as
// a network failure, an engine that keeps reporting is not, and nothing thrown on the
// worker escapes.
#include "platform/messaging/progresswindow.h"
#include "platform/messaging/worker.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTest>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>

using namespace messaging;

namespace {

// listInbox runs for `steps` rounds of 20 ms, reporting each round or not.
class SlowEngine : public Engine
{
public:
    // stop may be null, as DeafEngine passes it, so the loop tests the pointer before reading
    // through it.
    SlowEngine(int steps, bool reports, std::atomic_bool *stop) : m_steps(steps), m_reports(reports), m_stop(stop) {}
    Status open(const QString &, Progress &) override { return Done{}; }
    // Checks for cancellation first in each round, then reports the round number i + 1 if it
    // reports at all, then sleeps 20 ms. It returns a single empty Envelope when done.
    Result<QList<Envelope>> listInbox(Progress &p) override
    {
        for (int i = 0; i < m_steps && !(m_stop && *m_stop); ++i) {
            if (p.cancelled())
                return fail(errc::UserCancel, "cancelled");
            if (m_reports)
                p.report("Fetching", i + 1);
            QThread::msleep(20);
        }
        return QList<Envelope>{Envelope{}};
    }
    // Always throws, so a test can check that the worker turns a thrown exception into an error
    // result.
    Result<MessageContent> fetchMessage(quint32, Progress &) override { throw std::runtime_error("library fault"); }
    Result<QByteArray> fetchAttachment(quint32, const Attachment &, Progress &) override { return QByteArray(); }
    Status markRead(quint32, Progress &) override { return Done{}; }
    Status deleteMessage(quint32, Progress &) override { return Done{}; }
    Status send(const OutgoingMessage &, Progress &) override { return Done{}; }
    void close() override {}

private:
    int m_steps;
    bool m_reports;
    std::atomic_bool *m_stop;
};

Result<QList<Envelope>> list(SessionWorker &w)
{
    // Runs listInbox on the worker under the "Fetching" label and hands back its result.
    return w.call<QList<Envelope>>("Fetching", [](Engine &e, Progress &p) { return e.listInbox(p); });
}

TEST(Worker, SilentEngineIsGivenUpAsNetworkFailure)
{
    std::atomic_bool stop{false};
    // 100000 silent rounds would take over half an hour. The stall limit must end the call long
    // before that, with NetworkFailure.
    SessionWorker worker(std::make_unique<SlowEngine>(100000, false, &stop));
    worker.setStallLimit(300);
    const auto r = list(worker);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number, errc::NetworkFailure);
    // busy() is already false even though the abandoned job is still sleeping on its thread.
    EXPECT_FALSE(worker.busy());
    stop = true; // the abandoned job ends; the worker's destructor then joins at once
}

TEST(Worker, ReportingEngineIsNotCutShort)
{
    std::atomic_bool stop{false};
    // 40 rounds take about 800 ms in total, but every round reports, so the call must run to the
    // end and succeed with one envelope.
    SessionWorker worker(std::make_unique<SlowEngine>(40, true, &stop));
    worker.setStallLimit(300);
    const auto r = list(worker);
    ASSERT_TRUE(r.ok()) << r.error().text.toStdString();
    EXPECT_EQ(r.value().size(), 1);
}

TEST(Worker, ExceptionsBecomeEngineFailures)
{
    std::atomic_bool stop{false};
    SessionWorker worker(std::make_unique<SlowEngine>(0, false, &stop));
    const auto r = worker.call<MessageContent>("Reading", [](Engine &e, Progress &p) { return e.fetchMessage(1, p); });
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number, errc::EngineFailure);
    // The exception's own message is carried into the error text.
    EXPECT_TRUE(r.error().text.contains("library fault"));
}

} // namespace

namespace {

// Runs until told to stop or until a few seconds passed, whatever Cancel says: a
// library call that cannot be interrupted.
class DeafEngine : public SlowEngine
{
public:
    // markRead ignores its Progress, so cancellation cannot reach it. It sets the flag for about 3
    // seconds (150 × 20 ms) of sleep.
    explicit DeafEngine(std::atomic_bool *running) : SlowEngine(0, false, nullptr), m_running(running) {}
    Status markRead(quint32, Progress &) override
    {
        *m_running = true;
        for (int i = 0; i < 150; ++i)
            QThread::msleep(20);
        *m_running = false;
        return Done{};
    }

private:
    std::atomic_bool *m_running;
};

} // namespace

TEST(Worker, AStuckJobIsAbandonedWithoutAWaitOnTheGuiThread)
{
    std::atomic_bool running{false};
    // Held in a unique_ptr so that reset() runs the destructor at a chosen moment, while the job
    // is still running.
    auto worker = std::make_unique<SessionWorker>(std::make_unique<DeafEngine>(&running));
    worker->setStallLimit(200);
    const auto r = worker->call<Done>("Marking", [](Engine &e, Progress &p) { return e.markRead(1, p); });
    EXPECT_EQ(r.error().number, errc::NetworkFailure);
    EXPECT_TRUE(worker->stuck());
    worker.reset();
    EXPECT_TRUE(running) << "the destructor waited for the stuck job";
    while (running)
        QThread::msleep(20); // let it end before the test's objects go
    // The flag is cleared just before markRead returns, so a short extra wait lets the thread
    // finish returning.
    QThread::msleep(50);
}

TEST(Worker, ProgressWindowShowsNOfNWithABarWhenTheTotalIsKnown)
{
    // The window is driven only through job, as a worker would report progress.
    JobState job;
    ProgressWindow window(nullptr, job);
    auto *count = window.findChild<QLabel *>(QStringLiteral("countLabel"));
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
    ASSERT_TRUE(count && bar);
    window.show();

    job.report(QStringLiteral("Reading"), 7);
    // The window takes its updates through the event loop, so the test waits before reading the
    // labels.
    QTest::qWait(150);
    EXPECT_EQ(count->text(), QStringLiteral("7"));
    EXPECT_FALSE(bar->isVisible());

    job.reportItems(QStringLiteral("Fetching messages"), 512, 3000);
    QTest::qWait(150);
    // Numbers are formatted with QLocale, so the expected text allows for locale grouping such as
    // "3,000".
    EXPECT_EQ(count->text(), QLocale().toString(512) + QStringLiteral(" of ") + QLocale().toString(3000));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), 3000);
    EXPECT_EQ(bar->value(), 512);
}
