// Prints, before and after each phase of load on the local store (100 logon and
// logoff cycles, 1,000 viewers opened and closed, 200 sends in a row), the resident
// memory, the open file descriptors and the threads of this process, and after each
// logoff whether any attachment folder is left.
#include "mail/maildesk.h"
#include "mail/mailforms.h"
#include "mail/maillst.h"
#include "mail/module1.h"
#include "mail/msgview.h"
#include "mail/newmsg.h"
#include "platform/forms.h"
#include "platform/messaging.h"
#include "platform/messaging/localstore.h"
#include "platform/messaging/mime.h"
#include "platform/messaging/profiles.h"
#include "platform/messaging/sqlite.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <malloc.h>

namespace {

// Process figures read at one moment, before and after each phase.
struct Figures
{
    // VmRSS in kB, or -1 when it could not be read.
    long rssKb = 0;
    int fds = 0;
    int threads = 0;
};

// Reads a line of the form "VmRSS:   123456 kB" and returns the first word after the colon, 123456
// here; returns -1 when the file cannot be opened or the field is absent.
long statusField(const char *name)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// Deferred deletes run, then pending events, then the heap is trimmed, so the figures count only
// what the phase still holds.
Figures measure()
{
    // Windows closed by the phase go first, as the event loop would take them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    // Freed heap goes back first, so the figure is what is still held.
    malloc_trim(0);
    Figures f;
    f.rssKb = statusField("VmRSS");
    f.threads = int(statusField("Threads"));
    // System is included so that descriptor links to pipes and sockets are counted too.
    f.fds = int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
    return f;
}

// Files in attachment folders under the temp folder.
int spooledFiles(const QString &temp)
{
    // Each folder counts once plus once per file, so one folder with two files gives 3.
    int n = 0;
    for (const QString &d : QDir(temp).entryList({QStringLiteral("cindervale-attachments-*")}, QDir::Dirs))
        n += 1 + int(QDir(temp + u'/' + d).entryList(QDir::Files).size());
    return n;
}

// Writes count messages straight into the profile's database in one transaction, bypassing the
// windows, so only the later phases are measured.
void seed(const messaging::Profile &profile, int count)
{
    messaging::sql::Database db;
    db.open(messaging::LocalEngine::databasePath(profile));
    messaging::LocalEngine::createSchema(db);
    // The welcomed mark is set beforehand, so logon is checked against exactly count messages.
    db.exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('welcomed', '1')");
    db.exec("BEGIN");
    // Dates start count seconds back and advance one second per message: with 1,000, the first is
    // 1,000 s ago and the last 1 s ago.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-count);
    messaging::OutgoingMessage m;
    m.from = {QStringLiteral("Sender"), QStringLiteral("sender@example.org")};
    m.recipients = {{messaging::RecipientType::To, QStringLiteral("Bench"), QStringLiteral("bench@localhost")}};
    m.subject = QStringLiteral("Load");
    m.text = QStringLiteral("Body of the message.\nSecond line.\n");
    m.attachments = {{QStringLiteral("notes.txt"), QString(), QByteArray(4096, 'x'), QString()}};
    // The raw message is built once and inserted count times under different subjects.
    const QByteArray raw = messaging::mime::build(m, start).value();
    for (int i = 0; i < count; ++i)
        (void)messaging::LocalEngine::insert(db, raw, m.from, QStringLiteral("Load %1").arg(i), m.recipients, true,
                                             start.addSecs(i));
    db.exec("COMMIT");
}

void print(const char *phase, const Figures &before, const Figures &after, double seconds, const QString &temp,
           int problems)
{
    // The columns are RSS before, after and their difference, descriptors and threads before and
    // after, seconds, spooled folders plus files, and problems.
    std::printf("%-34s %9ld %9ld %+8ld %5d %5d %4d %4d %8.1f %9d %8d\n", phase, before.rssKb, after.rssKb,
                after.rssKb - before.rssKb, before.fds, after.fds, before.threads, after.threads, seconds,
                spooledFiles(temp), problems);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir(QStringLiteral("/tmp/aurevo-load-XXXXXX"));
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(temp);
    // The temp folder lies inside the run's own folder, so spooledFiles sees only this run's
    // attachments.
    qputenv("TMPDIR", QFile::encodeName(temp)); // the attachment folders land here
    // These are set before QApplication and ProfileStore are created, so the run uses only its own
    // profiles and data.
    qputenv("CINDERVALE_MESSAGING_CONFIG", QFile::encodeName(dir.filePath(QStringLiteral("profiles.ini"))));
    qputenv("CINDERVALE_MESSAGING_DATA", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);

    const messaging::Profile me = messaging::ProfileStore().profiles().first();
    constexpr int kViewers = 1000;
    seed(me, kViewers);

    QStringList boxes;
    // Message boxes are collected instead of shown and counted as problems of the phase they occur
    // in.
    forms::setMessageBoxPresenter([&](const QString &text) { boxes.append(text); });
    registerMailForms();
    forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
    Maildesk *desk = forms::runtime().loaded<Maildesk>();
    desk->resize(1000, 800);
    Module1::SendWithDialogs = 0;

    std::printf("local store, %d messages with a 4 KB attachment each, through the mail windows\n", kViewers);
    std::printf("%-34s %9s %9s %8s %5s %5s %4s %4s %8s %9s %8s\n", "phase", "RSS kB", "after", "delta", "fds",
                "after", "thr", "after", "s", "spooled*", "problems");

    // 1. Logon and logoff.
    Figures before = measure();
    QElapsedTimer t;
    t.start();
    int problems = 0;
    for (int i = 0; i < 100; ++i) {
        // A cycle counts as a problem when logon loads no list window or lists a number other than
        // kViewers.
        desk->Logon->trigger();
        if (!forms::runtime().loaded<MailLst>() || desk->MapiMess->MsgCount() != kViewers)
            ++problems;
        desk->LogOff->trigger();
        // Only the first cycle is printed apart, separating the one-time start cost from any
        // growth per cycle.
        if (i == 0) {
            // The first cycle starts what lives on (the worker, the database library).
            const Figures first = measure();
            std::printf("  after the first cycle: RSS %ld kB, %d fds, %d threads\n", first.rssKb, first.fds,
                        first.threads);
        }
    }
    print("100 logon+logoff", before, measure(), double(t.elapsed()) / 1000.0, temp, problems + int(boxes.size()));
    boxes.clear();

    // 2. Viewers: each opened from its line with Enter, its file written out as a
    // double-click does, and closed. Twice: what the first round adds and the second
    // does not is kept once (caches), not per viewer.
    for (int round = 0; round < 2; ++round) {
        before = measure();
        t.restart();
        problems = 0;
        desk->Logon->trigger();
        MailLst *list = forms::runtime().loaded<MailLst>();
        // The loop ends early when no list window is loaded.
        for (int i = 0; i < kViewers && list; ++i) {
            list->MList->setCurrentRow(i);
            // Enter on the current row opens a viewer, expected to become the current subwindow.
            QTest::keyClick(list->MList, Qt::Key_Return);
            auto *viewer = qobject_cast<MsgView *>(desk->mdiArea->currentSubWindow());
            if (!viewer) {
                ++problems;
                continue;
            }
            try {
                // Row i is taken to be message index i; a platform::Error counts as a problem
                // instead of ending the run.
                desk->MapiMess->setMsgIndex(i);
                desk->MapiMess->setAttachmentIndex(0);
                if (!QFile::exists(desk->MapiMess->AttachmentPathName()))
                    ++problems;
            } catch (const platform::Error &) {
                ++problems;
            }
            viewer->close();
            // Closed viewers are deleted every 100, not left to pile up until the next measure.
            if (i % 100 == 99)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The list is looked up again, so a list window that has gone ends the loop.
            list = forms::runtime().loaded<MailLst>();
        }
        // Taken before logoff, so the printed row shows what logoff gives back.
        const Figures online = measure();
        const int spooledOnline = spooledFiles(temp);
        desk->LogOff->trigger();
        print(round == 0 ? "1,000 viewers (then logoff)" : "1,000 viewers again (then logoff)", before, measure(),
              double(t.elapsed()) / 1000.0, temp, problems + int(boxes.size()));
        std::printf("  before the logoff: RSS %ld kB, %d fds, %d threads, %d attachment folders+files\n", online.rssKb,
                    online.fds, online.threads, spooledOnline);
        boxes.clear();
    }

    // 3. Sends to oneself, one after the other, through the composer.
    before = measure();
    t.restart();
    problems = 0;
    desk->Logon->trigger();
    for (int i = 0; i < 200; ++i) {
        desk->SendCtl(6)->click();
        auto *composer = qobject_cast<NewMsg *>(desk->mdiArea->currentSubWindow());
        if (!composer) {
            ++problems;
            continue;
        }
        // Each message is addressed to this profile's own name, so it lands in the same store and
        // the final count should be kViewers + 200.
        composer->txtTo->setText(me.displayName);
        composer->txtsubject->setText(QStringLiteral("Sent %1").arg(i));
        composer->txtNoteText->setPlainText(QStringLiteral("Sent in a row.\n"));
        composer->Send->click();
        // A composer still loaded after Send means the send did not complete.
        if (forms::runtime().isLoaded(composer))
            ++problems;
        if (i % 50 == 49)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The list is refreshed before counting, so the 200 new messages are included.
    desk->rMsgList->trigger();
    const int listed = desk->MapiMess->MsgCount();
    desk->LogOff->trigger();
    print("200 sends (then logoff)", before, measure(), double(t.elapsed()) / 1000.0, temp,
          problems + int(boxes.size()));
    // With 1,000 seeded messages, 1,200 are expected.
    if (listed != kViewers + 200)
        std::printf("  listed %d messages after the sends, expected %d\n", listed, kViewers + 200);
    for (const QString &b : std::as_const(boxes))
        std::printf("  box: %s\n", qPrintable(b));
    std::printf("* attachment folders plus their files under the temp folder after the phase (0: none left)\n");

    // The runtime ends before being reset, so its windows are unloaded before the program returns.
    forms::runtime().end();
    forms::runtime().reset();
    return 0;
}
