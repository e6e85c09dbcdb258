// Prints, for 10,000 and 50,000 messages: the median time from sign-on until the
// messages control lists every row, the median time of a plain SQL select of the same
// columns (the floor), and their ratio (target: at most 2x).
#include "bench/benchstats.h"
#include "platform/messaging.h"
#include "platform/messaging/localstore.h"
#include "platform/messaging/mime.h"
#include "platform/messaging/profiles.h"
#include "platform/messaging/datafolders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using benchstats::maxRssMb;
using benchstats::median;


// Creates the schema and inserts count messages in one transaction. A single MIME message is built
// once and reused as the raw body for every row. Senders cycle through 97 names, Cc recipients
// through 13, and subjects are numbered. Row i is received at start + i seconds, and start is
// count seconds before now, so the last row lands about one second before the present.
void seed(const messaging::Profile &profile, int count)
{
    messaging::sql::Database db;
    db.open(messaging::LocalEngine::databasePath(profile));
    messaging::LocalEngine::createSchema(db);
    db.exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('welcomed', '1')");
    // One transaction for all inserts; without it, each insert would commit on its own.
    db.exec("BEGIN");
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-count);
    // One real message as the template; the envelope columns vary per row.
    messaging::OutgoingMessage m;
    m.from = {QStringLiteral("Sender"), QStringLiteral("sender@example.org")};
    m.recipients = {{messaging::RecipientType::To, QStringLiteral("Bench"), QStringLiteral("bench@localhost")}};
    m.subject = QStringLiteral("Message about the quarterly figures");
    m.text = QStringLiteral("Body of the message.\nSecond line.\n");
    const QByteArray raw = messaging::mime::build(m, start).value();
    for (int i = 0; i < count; ++i) {
        const messaging::Mailbox from{QStringLiteral("Sender %1").arg(i % 97), QStringLiteral("sender%1@example.org").arg(i % 97)};
        const QList<messaging::Recipient> to = {
            {messaging::RecipientType::To, QStringLiteral("Bench"), QStringLiteral("bench@localhost")},
            {messaging::RecipientType::Cc, QStringLiteral("Other %1").arg(i % 13), QStringLiteral("other%1@example.org").arg(i % 13)}};
        (void)messaging::LocalEngine::insert(db, raw, from, QStringLiteral("Message number %1 about the quarterly figures").arg(i),
                                             to, false, start.addSecs(i));
    }
    db.exec("COMMIT");
}

// The returned time covers sign-on plus Fetch. signOnMs records the part up to SignOn, and
// readRowsMs times a walk over every row after that span, so the walk does not affect the ratio.
double serviceRun(int expected, double *signOnMs = nullptr, double *readRowsMs = nullptr)
{
    QElapsedTimer t;
    t.start();
    platform::MapiSession session;
    platform::MapiMessages messages;
    session.setUserName(QStringLiteral("Bench"));
    session.setNewSession(true);
    session.setAction(platform::MapiSession::SignOn);
    if (signOnMs)
        *signOnMs = double(t.nsecsElapsed()) / 1e6;
    messages.setSessionID(session.SessionID());
    messages.setAction(platform::MapiMessages::Fetch);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    // A wrong count is only reported; the time is still returned and counted.
    if (messages.MsgCount() != expected)
        std::fprintf(stderr, "service listed %d of %d\n", messages.MsgCount(), expected);
    if (readRowsMs) {
        // What the message list reads per row, after the fetch (not part of the ratio).
        QElapsedTimer r;
        r.start();
        qsizetype chars = 0;
        for (int i = 0; i < messages.MsgCount(); ++i) {
            messages.setMsgIndex(i);
            chars += messages.MsgRead() + messages.MsgOrigDisplayName().size() + messages.MsgSubject().size()
                     + messages.MsgDateReceived().size();
        }
        *readRowsMs = double(r.nsecsElapsed()) / 1e6;
        // The summed lengths keep the reads in use; a total of zero is reported.
        if (chars == 0)
            std::fprintf(stderr, "rows read empty\n");
    }
    session.setAction(platform::MapiSession::SignOff);
    return ms;
}

// The time covers opening the file read-only, preparing, stepping through every row in uid order,
// and closing.
double selectRun(const QString &path, int expected)
{
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT uid, unread, from_name, from_address, subject, received, recipients, size,"
                       " has_attachments FROM messages ORDER BY uid",
                       -1, &st, nullptr);
    int rows = 0;
    size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Text columns 2, 3, 4 and 6 add their byte length plus 1 when they are non-null. The
        // numeric columns are summed and only the low bit is kept, so every column is read and the
        // result is used.
        for (int c : {2, 3, 4, 6})
            bytes += size_t(sqlite3_column_bytes(st, c)) + (sqlite3_column_text(st, c) ? 1 : 0);
        bytes += size_t(sqlite3_column_int64(st, 0) + sqlite3_column_int64(st, 1) + sqlite3_column_int64(st, 5)
                        + sqlite3_column_int64(st, 7) + sqlite3_column_int64(st, 8)) & 1;
        ++rows;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (rows != expected || bytes == 0)
        std::fprintf(stderr, "select read %d of %d\n", rows, expected);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // Both variables are set before any profile is saved, and they point to paths inside the
    // temporary directory.
    qputenv("CINDERVALE_MESSAGING_CONFIG", dir.filePath("profiles.ini").toUtf8());
    qputenv("CINDERVALE_MESSAGING_DATA", dir.filePath("data").toUtf8());
    constexpr int kRuns = 7;

    std::printf("local store: sign-on + fetch through MapiSession/MapiMessages vs plain SQL select, median of %d\n", kRuns);
    std::printf("%10s %14s %14s %14s %8s %16s %10s\n", "messages", "service ms", "(sign-on ms)", "select ms", "ratio",
                "(read rows ms)", "seed s");
    for (int count : {10000, 50000}) {
        messaging::Profile p;
        p.name = QStringLiteral("Bench");
        p.displayName = QStringLiteral("Bench");
        p.address = QStringLiteral("bench@localhost");
        if (!messaging::ProfileStore().save(p)) {
            std::fprintf(stderr, "the benchmark profile could not be saved\n");
            return 1;
        }
        // Both counts use the same profile, so its folder is removed to make the 50,000 run start
        // from an empty database rather than one that still holds the 10,000 rows.
        QDir(messaging::profileFolder(p)).removeRecursively();
        QElapsedTimer seedTimer;
        seedTimer.start();
        seed(p, count);
        const double seedSeconds = double(seedTimer.elapsed()) / 1000.0;
        const QString path = messaging::LocalEngine::databasePath(p);

        std::vector<double> service, select, signOn, readRows;
        // Untimed, and their results are discarded.
        serviceRun(count); // warm the page cache for both sides alike
        selectRun(path, count);
        for (int i = 0; i < kRuns; ++i) {
            // Alternate, so drift hits both sides.
            double so = 0, rr = 0;
            service.push_back(serviceRun(count, &so, &rr));
            signOn.push_back(so);
            readRows.push_back(rr);
            select.push_back(selectRun(path, count));
        }
        // For example, 120 ms for the service against 80 ms for the select prints 1.50x, within
        // the target.
        const double s = median(service), b = median(select);
        std::printf("%10d %14.1f %14.1f %14.1f %7.2fx %16.1f %10.1f\n", count, s, median(signOn), b, s / b,
                    median(readRows), seedSeconds);
        std::fflush(stdout);
    }
    std::printf("target: ratio <= 2.00x\n");
    // Returns 0 whatever the ratio; the target is only printed.
    return 0;
}
