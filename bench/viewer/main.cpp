// Benchmark: a double-click on a message with a 1 MB body and a 10 MB attachment, until
// its viewer shows the body and the attachment strip, over loopback IMAPS; beside a
// minimal signed-on reader that sends the same two UID FETCH commands (structure with
// BODY.PEEK of the receipt header, then BODY.PEEK[1]) and only reads the answers (the
// floor). Alternating in one run; prints medians and the ratio; asserts nothing.
#include "bench/benchmailservers.h"
#include "bench/benchstats.h"
#include "bench/messaging_imap/rawimapreader.h"

#include "integration/mail/mailservers.h"

#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/mailforms.h"
#include "mail/module1.h"
#include "mail/msgview.h"
#include "platform/forms.h"
#include "platform/messaging.h"
#include "platform/messaging/profiles.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTextDocument>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

// 1 << 20 is 1,048,576 bytes for the body; 10 << 20 is 10,485,760 bytes for the attachment. Both
// sizes also serve as pass thresholds in viewerRun and floorRun below.
constexpr int kBodyBytes = 1 << 20;
constexpr int kAttachmentBytes = 10 << 20;

// Builds message n as multipart/mixed with boundary b1: a plain-text part grown line by line to at
// least kBodyBytes, then a base64 attachment named data.bin. The body already ends in CRLF, so
// each boundary starts on its own line.
QByteArray messageText(int n)
{
    QByteArray body;
    // The loop stops after the line that first reaches kBodyBytes, so the body overshoots by at
    // most one line, well under the extra 100 reserved.
    body.reserve(kBodyBytes + 100);
    for (int line = 0; body.size() < kBodyBytes; ++line)
        body += "Line " + QByteArray::number(line) + " of the long body of message " + QByteArray::number(n)
                + ", written to fill a megabyte.\r\n";
    QByteArray data(kAttachmentBytes, Qt::Uninitialized);
    for (int j = 0; j < data.size(); ++j)
        data[j] = char((j * 7 + n) & 0xff);
    QByteArray encoded = data.toBase64();
    QByteArray wrapped;
    // 10,485,760 bytes encode to 13,981,016 base64 characters, which is 183,961 lines of at most
    // 76. The reserve adds 183,960 × 2 + 2 = 367,922 bytes, exactly one CRLF per line.
    wrapped.reserve(encoded.size() + encoded.size() / 76 * 2 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        wrapped += encoded.mid(at, 76) + "\r\n";
    return "From: Big Sender <big@example.org>\r\n"
           "To: frank@example.org\r\n"
           "Subject: Large " + QByteArray::number(n) + "\r\n"
           "Date: Thu, 01 Jan 2026 08:00:00 +0000\r\n"
           "Message-ID: <large" + QByteArray::number(n) + "@example.org>\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n"
           "--b1\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"
           + body + "--b1\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
           "Content-Disposition: attachment; filename=\"data.bin\"\r\n"
           "Content-Transfer-Encoding: base64\r\n\r\n"
           + wrapped + "--b1--\r\n";
}

// Writes the messages straight into the user's Maildir as the mail user (uid 8).
bool seed(const mailtest::MailServers &servers, const QString &user, int count)
{
    // Files go straight into cur rather than new, and the ":2,S" suffix carries the Maildir Seen
    // flag.
    const QString cur = servers.maildirRoot + QLatin1Char('/') + user + QStringLiteral("/Maildir/cur");
    for (int n = 1; n <= count; ++n) {
        const QByteArray text = messageText(n);
        // Each name is made unique by the time, the message number and the process id. S= records
        // the file's byte count.
        const QString path = QStringLiteral("%1/%2.M%3P%4.bench,S=%5:2,S")
                                 .arg(cur)
                                 .arg(QDateTime::currentSecsSinceEpoch())
                                 .arg(n)
                                 .arg(getpid())
                                 .arg(text.size());
        QFile f(path);
        // A failed open or short write stops at once; files already written stay in place.
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return false;
        f.close();
        // chown needs the right to change owners. Without it, seeding fails here.
        if (chown(QFile::encodeName(path).constData(), 8, 8) != 0)
            return false;
    }
    return true;
}

// The floor: a signed-on raw session that sends the two fetches and skips the answers.
class Floor
{
public:
    bool open(const messaging::Profile &profile, const QString &password)
    {
        // The raw session signs on by itself with the profile's host, port and CA file,
        // independent of the suite's own mail session.
        return m_session.open(profile.imap.host, profile.imap.port, profile.caFile, profile.user, password);
    }
    // Both fetches for one UID; returns the bytes of literals read.
    qint64 fetch(quint32 uid)
    {
        // The difference in the session's literal-byte counter gives what these two commands alone
        // read. The second fetch carries the whole 1 MB body, so a success is at least kBodyBytes.
        const qint64 before = m_session.literalBytes();
        const QByteArray id = QByteArray::number(uid);
        // The first command fails fast through ||, so the second is not sent. Either failure
        // returns -1.
        if (!m_session.command("UID FETCH " + id
                               + " (UID ENVELOPE BODYSTRUCTURE BODY.PEEK[HEADER.FIELDS (DISPOSITION-NOTIFICATION-TO)])")
            || !m_session.command("UID FETCH " + id + " (UID BODY.PEEK[1])"))
            return -1;
        return m_session.literalBytes() - before;
    }

private:
    RawImapSession m_session;
};

} // namespace

int main(int argc, char **argv)
{
    // An offscreen platform is used unless the caller already chose one, so the benchmark can run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Any unset, zero, negative or unparsable BENCH_REPEATS gives 5.
    const int repeats = qEnvironmentVariableIntValue("BENCH_REPEATS") > 0 ? qEnvironmentVariableIntValue("BENCH_REPEATS") : 5;
    const BenchMailServers run;
    if (!run.servers())
        return 1;
    int status = 0;
    const mailtest::MailServers *servers = run.servers();
    const QString user = QStringLiteral("frank");
    // One message per viewer run (the service keeps a message it has read) and one to warm up.
    const int messages = 2 * repeats + 1;
    if (!servers || !seed(*servers, user, messages)) {
        std::fprintf(stderr, "seeding failed\n");
        return 1;
    }
    const messaging::Profile profile = servers->profile(user, messaging::Security::Tls);
    if (!messaging::ProfileStore().save(profile).ok()) {
        std::fprintf(stderr, "profile could not be saved\n");
        return 1;
    }
    const QString password = servers->password(user);

    // Any message box prints its text and marks the run failed instead of waiting for a click.
    // Timings are still printed.
    forms::setMessageBoxPresenter([&](const QString &text) {
        std::fprintf(stderr, "message box: %s\n", qPrintable(text));
        status = 1;
    });
    forms::runtime().setEndHandler([] {});
    registerMailForms();
    // Showing Maildesk loads it; only then can loaded<Maildesk>() return it.
    forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
    Maildesk *desk = forms::runtime().loaded<Maildesk>();
    desk->resize(1000, 800);
    desk->MapiSess->setUserName(user);
    desk->MapiSess->setPassword(password);
    // Logon UI is off, so triggering Logon signs on with the name and password set just above.
    desk->MapiSess->setLogonUI(false);
    desk->Logon->trigger();
    MailLst *list = forms::runtime().loaded<MailLst>();
    Floor floor;
    // The list must show every seeded message, otherwise the line numbers used below would not
    // match the messages prepared for them.
    if (!list || list->MList->count() != messages || !floor.open(profile, password)) {
        std::fprintf(stderr, "sign-on failed\n");
        return 1;
    }

    // Times the double-click handler from selecting the row to its return, so the viewer must be
    // fully built when the handler returns. The viewer is taken as the last loaded form.
    const auto viewerRun = [&](int line) {
        QElapsedTimer clock;
        clock.start();
        list->MList->setCurrentRow(line);
        list->MList_DBLClick();
        const double seconds = clock.nsecsElapsed() / 1e9;
        auto *viewer = dynamic_cast<MsgView *>(forms::runtime().loadedForms().last());
        // The body must show at least 90% of kBodyBytes: 1,048,576 × 9 / 10 = 943,718 characters.
        // The attachment strip must not be hidden.
        if (!viewer || viewer->txtNoteText->document()->characterCount() < kBodyBytes * 9 / 10 || viewer->AttachWin->isHidden()) {
            std::fprintf(stderr, "the viewer of line %d shows no body or no strip (%d characters, %d attachments)\n", line,
                         viewer ? viewer->txtNoteText->document()->characterCount() : -1,
                         viewer ? viewer->aList->count() : -1);
            status = 1;
        }
        if (viewer)
            forms::runtime().unload(viewer);
        // Runs pending deferred deletions now, so the unloaded viewer's objects are gone before
        // the next timed run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return seconds;
    };
    const auto floorRun = [&](quint32 uid) {
        QElapsedTimer clock;
        clock.start();
        const qint64 bytes = floor.fetch(uid);
        const double seconds = clock.nsecsElapsed() / 1e9;
        // -1 from a failed fetch also falls below kBodyBytes, so one check covers both a short
        // answer and a failure.
        if (bytes < kBodyBytes) {
            std::fprintf(stderr, "floor fetch of uid %u failed\n", uid);
            status = 1;
        }
        return seconds;
    };

    // Warm-up: the server reads and caches the message files; not measured.
    viewerRun(0);
    // UID 1 is the floor's warm-up message; the measured floor fetches start at UID 2.
    floorRun(1);
    // The service alone (no window) and the body box alone, on messages not read yet.
    std::vector<double> serviceTimes, boxTimes;
    // Service time covers selecting message i, counting attachments and fetching the note text.
    // Box time covers only setPlainText into an already shown editor, which is destroyed at the
    // end of each pass.
    for (int i = repeats + 1; i < messages; ++i) {
        QElapsedTimer clock;
        clock.start();
        desk->MapiMess->setMsgIndex(i);
        desk->MapiMess->AttachmentCount();
        const QString text = desk->MapiMess->MsgNoteText();
        serviceTimes.push_back(clock.nsecsElapsed() / 1e9);
        QPlainTextEdit box;
        box.resize(400, 300);
        box.show();
        clock.restart();
        box.setPlainText(text);
        boxTimes.push_back(clock.nsecsElapsed() / 1e9);
    }
    std::vector<double> viewerTimes, floorTimes;
    for (int i = 1; i <= repeats; ++i) {
        const quint32 uid = quint32(i + 1); // a fresh box: UIDs 1..n in delivery order
        // Odd i runs the viewer first and even i the floor first, so neither side always runs
        // first.
        if (i % 2) {
            viewerTimes.push_back(viewerRun(i));
            floorTimes.push_back(floorRun(uid));
        } else {
            floorTimes.push_back(floorRun(uid));
            viewerTimes.push_back(viewerRun(i));
        }
    }
    // The ratio is printed as viewer over floor, for example 0.50 / 0.20 → "2.50x". A zero floor
    // median prints "0.00x" instead of dividing by zero.
    const double v = benchstats::median(viewerTimes), f = benchstats::median(floorTimes);
    std::printf("Viewer on a 1 MB body and a 10 MB attachment over loopback TLS, %d runs, alternating\n", repeats);
    std::printf("%-12s %-11s %-8s %-20s %-20s\n", "viewer (s)", "floor (s)", "ratio", "of it: service (s)",
                "of it: body box (s)");
    std::printf("%-12.3f %-11.3f %-8s %-20.3f %-20.3f\n", v, f, qPrintable(QString::asprintf("%.2fx", f > 0 ? v / f : 0.0)),
                benchstats::median(serviceTimes), benchstats::median(boxTimes));
    std::printf("peak resident memory of this process: %ld MB\n", benchstats::maxRssMb());
    // The form runtime is ended and then reset before the process returns its status.
    forms::runtime().end();
    forms::runtime().reset();
    // The status is 1 if any check or message box failed, and 0 otherwise.
    return status;
}
