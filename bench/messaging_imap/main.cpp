// Benchmark: sign-on and inbox listing of 10,000 and 50,000 messages over loopback IMAPS,
// the IMAP engine against a minimal reader that only counts the FETCH responses (the
// floor), alternating in one run; the same through the two messaging controls (worker
// thread, progress window, the service's list); and the engine with its header cache (a
// later sign-on: nothing changed; 100 new messages and 100 flags changed; 100 expunged).
// Two floors: the reader with the ENVELOPE BODYSTRUCTURE request, and with the header
// fields the engine asks for. Prints medians and ratios against the floor; asserts nothing.
#include "bench/benchmailservers.h"
#include "bench/benchstats.h"
#include "rawimapreader.h"

#include "integration/mail/mailservers.h"

#include "platform/messaging/imapengine.h"
#include "platform/messaging/imapheadercache.h"
#include "platform/messaging/sqlite.h"

#include "platform/messaging.h"
#include "platform/messaging/profiles.h"
#include "platform/messaging/datafolders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

using namespace messaging;

namespace {

using benchstats::maxRssMb;
using benchstats::median;


// Outcome of one timed sign-on and list: ok stays false and error holds the text when any step
// failed, and rows is the number of listed envelopes, or of FETCH responses for the floor.
struct Run
{
    bool ok = false;
    double seconds = 0;
    qint64 rows = 0;
    QString error;
};

// Times everything from before the engine is built through open and listInbox; close runs after
// the clock is read, so it is not counted. The warm-up and rotating runs pass no cache file, while
// the cached and changed runs pass the per-user file.
Run engineRun(const Profile &profile, const QString &password, const QString &cacheFile = QString())
{
    Run run;
    NoProgress progress;
    QElapsedTimer clock;
    clock.start();
    ImapEngine engine(profile);
    engine.setHeaderCacheFile(cacheFile);
    Status opened = engine.open(password, progress);
    if (!opened) {
        run.error = opened.error().text;
        return run;
    }
    Result<QList<Envelope>> rows = engine.listInbox(progress);
    // The time is read before the list result is checked, so a failed list still carries its
    // seconds, with ok false.
    run.seconds = clock.nsecsElapsed() / 1e9;
    if (!rows) {
        run.error = rows.error().text;
        return run;
    }
    run.rows = rows.value().size();
    run.ok = true;
    engine.close();
    return run;
}

// Through the two controls, as the mail window signs on and fetches: worker thread,
// progress window, the service's own list. Without the header cache (a first sign-on).
Run controlsRun(const Profile &profile, const QString &password)
{
    Run run;
    // Deleted before every run, so no earlier run's cache in the profile folder is read and each
    // run pays a full list.
    QFile::remove(profileFolder(profile) + QStringLiteral("/imap-headers.sqlite"));
    QElapsedTimer clock;
    clock.start();
    try {
        platform::MapiSession session;
        session.setUserName(profile.name);
        session.setLogonUI(false);
        session.setDownloadMail(false);
        session.setPassword(password);
        session.setAction(platform::MapiSession::SignOn);
        platform::MapiMessages messages;
        messages.setSessionID(session.SessionID());
        messages.setAction(platform::MapiMessages::Fetch);
        // The row count comes from MsgCount after the Fetch action, and the clock is read right
        // after it; SignOff is outside the timed span.
        run.rows = messages.MsgCount();
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.ok = true;
        session.setAction(platform::MapiSession::SignOff);
    } catch (const platform::Error &e) {
        run.error = e.Description();
    }
    return run;
}

// The time is the reader's own listedNs on this clock, so it covers connect, TLS, LOGIN, SELECT
// and the UID FETCH up to its tagged OK, but not LOGOUT; rows is the count of untagged FETCH
// responses.
Run floorRun(const Profile &profile, const QString &password, const char *items = kWideListItems)
{
    Run run;
    QElapsedTimer clock;
    clock.start();
    RawImapResult raw =
        rawImapList(profile.imap.host, profile.imap.port, profile.caFile, profile.user, password, clock, items);
    run.ok = raw.ok;
    run.error = raw.error;
    run.rows = raw.responses;
    run.seconds = raw.listedNs / 1e9;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is used only when no platform is set, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A positive BENCH_REPEATS sets the number of repeats; unset, zero, negative or non-numeric
    // values give 5.
    const int repeats = qEnvironmentVariableIntValue("BENCH_REPEATS") > 0 ? qEnvironmentVariableIntValue("BENCH_REPEATS") : 5;
    const BenchMailServers run;
    const mailtest::MailServers *servers = run.servers();
    if (!servers)
        return 1;
    int status = 0;
    struct Box
    {
        QString user;
        int count;
    } boxes[] = {{QStringLiteral("alice"), 10000}, {QStringLiteral("bob"), 50000}};

    // Indexed by the box's position, &box - boxes; zero-initialised, so a box skipped by an early
    // break prints zeros, and its ratios print as 0 because t[3] stays 0.
    std::array<double, 4> laterTimes[2] = {}; // unchanged, changed, expunged, floor
    std::printf("IMAP sign-on and list over loopback TLS, %d runs each, alternating\n", repeats);
    std::printf("floor: the reader with the ENVELOPE BODYSTRUCTURE request; narrow floor: with the header fields\n");
    std::printf("%-9s %11s %10s %7s %12s %7s %13s %7s %12s %7s\n", "messages", "engine (s)", "floor (s)", "ratio",
                "narrow (s)", "ratio", "controls (s)", "ratio", "cached (s)", "ratio");
    for (const Box &box : boxes) {
        // A failure on any box sets status 1 and stops all remaining boxes.
        if (!servers || !servers->seedOnce(box.user, box.count)) {
            std::fprintf(stderr, "seeding failed\n");
            status = 1;
            break;
        }
        const Profile profile = servers->profile(box.user, Security::Tls);
        // Saved before any run, because controlsRun hands the service only profile.name.
        if (Status saved = ProfileStore().save(profile); !saved) {
            std::fprintf(stderr, "profile: %s\n", qPrintable(saved.error().text));
            status = 1;
            break;
        }
        const QString password = servers->password(box.user);

        // The first fetch makes the server build its index and cache; not measured.
        Run warm = floorRun(profile, password);
        Run warmEngine = engineRun(profile, password);
        // Both warm-ups must return exactly box.count rows, or the remaining boxes are skipped.
        if (!warm.ok || !warmEngine.ok || warm.rows != box.count || warmEngine.rows != box.count) {
            std::fprintf(stderr, "warm-up failed: floor %lld rows %s, engine %lld rows %s\n",
                         static_cast<long long>(warm.rows), qPrintable(warm.error),
                         static_cast<long long>(warmEngine.rows), qPrintable(warmEngine.error));
            status = 1;
            break;
        }
        // A later sign-on with the header cache: flags of known messages only.
        const QString cacheFile = run.filePath(box.user + QStringLiteral("-headers.sqlite"));
        // Untimed: this run leaves the cache file that the cached runs and the cache-load timing
        // read, and the narrow floor after it is not recorded either.
        engineRun(profile, password, cacheFile);
        floorRun(profile, password, kNarrowListItems);
        std::vector<double> engineTimes, floorTimes, narrowTimes, cachedTimes, controlTimes, signOnTimes;
        for (int i = 0; i < repeats; ++i) {
            // Rotating order: none of the three always runs first.
            for (int k = 0; k < 3; ++k) {
                // Worked order: i=0 gives engine, wide, narrow; i=1 gives wide, narrow, engine;
                // i=2 gives narrow, engine, wide.
                const int turn = (i + k) % 3;
                Run run = turn == 0   ? engineRun(profile, password)
                          : turn == 1 ? floorRun(profile, password)
                                      : floorRun(profile, password, kNarrowListItems);
                // A failed run sets status but the loop goes on, and its seconds are still
                // recorded.
                if (!run.ok || run.rows != box.count) {
                    std::fprintf(stderr, "run failed: %lld rows, %s\n", static_cast<long long>(run.rows),
                                 qPrintable(run.error));
                    status = 1;
                }
                (turn == 0 ? engineTimes : turn == 1 ? floorTimes : narrowTimes).push_back(run.seconds);
            }
            {
                // What any later sign-on costs before it lists anything: the raw reader's
                // connect, TLS, LOGIN and SELECT.
                QElapsedTimer t;
                t.start();
                // The session is destroyed at the end of the block without LOGOUT; a time is kept
                // only when open succeeded, so signOnTimes may be empty.
                RawImapSession raw;
                if (raw.open(profile.imap.host, profile.imap.port, profile.caFile, profile.user, password))
                    signOnTimes.push_back(t.nsecsElapsed() / 1e9);
            }
            Run cached = engineRun(profile, password, cacheFile);
            if (!cached.ok || cached.rows != box.count) {
                std::fprintf(stderr, "cached run failed: %lld rows, %s\n", static_cast<long long>(cached.rows),
                             qPrintable(cached.error));
                status = 1;
            }
            cachedTimes.push_back(cached.seconds);
            Run controls = controlsRun(profile, password);
            if (!controls.ok || controls.rows != box.count) {
                std::fprintf(stderr, "controls run failed: %lld rows, %s\n", static_cast<long long>(controls.rows),
                             qPrintable(controls.error));
                status = 1;
            }
            controlTimes.push_back(controls.seconds);
        }
        const double e = median(engineTimes), f = median(floorTimes), n = median(narrowTimes),
                     c = median(cachedTimes), m = median(controlTimes);
        // Ratios are against the wide floor f, and 0 when f is 0; the narrow column instead
        // divides the engine by n. For example, e=1.2 and f=0.8 print 1.50x.
        auto ratio = [f](double x) { return f > 0 ? x / f : 0.0; };
        std::printf("%-9d %11.3f %10.3f %6.2fx %12.3f %6.2fx %13.3f %6.2fx %12.3f %6.2fx\n", box.count, e, f, ratio(e),
                    n, n > 0 ? e / n : 0.0, m, ratio(m), c, ratio(c));
        std::fflush(stdout);
        // The changed and expunged slots are filled after the change loop below; slot 3 keeps this
        // box's wide floor.
        laterTimes[&box - boxes] = {median(cachedTimes), 0, 0, f};
        if (!signOnTimes.empty())
            std::printf("  %d: sign-on alone (raw reader: connect, TLS, LOGIN, SELECT) %.3f s, %.2fx of the floor\n",
                        box.count, median(signOnTimes), ratio(median(signOnTimes)));

        // Later sign-ons after another client changed the box: 100 new messages and 100
        // flags changed; then those 100 expunged (the box is back to its size).
        std::vector<double> changedTimes, expungedTimes, afterChangeFloor, loadTimes;
        // The cache read alone: one statement, one blob, one pass.
        {
            sql::Database db;
            quint32 validity = 0;
            QString mailbox;
            if (db.open(cacheFile)) {
                // Reads back the mailbox and UIDVALIDITY the engine stored, so load is called with
                // the same key; if the open or step fails, both keep their defaults.
                sql::Statement st = db.prepare("SELECT mailbox, uidvalidity FROM inbox_list");
                if (st.step()) {
                    mailbox = st.text(0);
                    validity = quint32(st.int64(1));
                }
            }
            for (int i = 0; i < repeats; ++i) {
                QElapsedTimer t;
                t.start();
                // A fresh cache object on each repeat, so the time includes opening the file as
                // well as the load.
                ImapHeaderCache cache(cacheFile);
                const qsizetype n = cache.load(mailbox, validity).rows.size();
                loadTimes.push_back(t.nsecsElapsed() / 1e9);
                if (n != box.count)
                    std::fprintf(stderr, "cache load gave %lld rows\n", static_cast<long long>(n));
            }
        }
        for (int i = 0; i < repeats; ++i) {
            // The seed script's fourth argument starts at box.count + 1 and moves by 100 each
            // repeat: 10001, 10101, 10201 for the 10,000 box.
            const QString first = QString::number(box.count + 1 + i * 100);
            // Even repeats remove \Seen from messages 1:100 and odd repeats add it back, so every
            // round changes 100 flags against the previous state.
            const QString seen = i % 2 == 0 ? QStringLiteral("remove") : QStringLiteral("add");
            // A non-zero exit from either command stops the change rounds; the medians below use
            // whatever rounds finished.
            if (QProcess::execute(servers->seed, {servers->envFile, box.user, QStringLiteral("100"), first}) != 0
                || QProcess::execute(QStringLiteral("doveadm"),
                                     {QStringLiteral("-c"), servers->dovecotConf, QStringLiteral("flags"), seen,
                                      QStringLiteral("-u"), box.user, QStringLiteral("\\Seen"), QStringLiteral("mailbox"),
                                      QStringLiteral("INBOX"), QStringLiteral("1:100")})
                       != 0) {
                std::fprintf(stderr, "changing the box failed\n");
                status = 1;
                break;
            }
            // Whoever opens the box first after the change pays the server's own sync of it
            // (reading the new files; again while the folder's time is within the last two
            // seconds): a moment later the floor does, timed too, then ours.
            QThread::msleep(2100);
            Run syncFloor = floorRun(profile, password, kNarrowListItems);
            afterChangeFloor.push_back(syncFloor.seconds);
            Run changed = engineRun(profile, password, cacheFile);
            // The 100 seeded messages are still present here, so box.count + 100 rows are
            // expected.
            if (!changed.ok || changed.rows != box.count + 100) {
                std::fprintf(stderr, "changed run failed: %lld rows, %s\n", static_cast<long long>(changed.rows),
                             qPrintable(changed.error));
                status = 1;
            }
            changedTimes.push_back(changed.seconds);
            // Expunges everything from box.count + 1 to the end, e.g. 10001:*, so the box returns
            // to box.count messages, which the expunged run checks.
            if (QProcess::execute(QStringLiteral("doveadm"),
                                  {QStringLiteral("-c"), servers->dovecotConf, QStringLiteral("expunge"),
                                   QStringLiteral("-u"), box.user, QStringLiteral("mailbox"), QStringLiteral("INBOX"),
                                   QStringLiteral("%1:*").arg(box.count + 1)})
                != 0) {
                std::fprintf(stderr, "expunging failed\n");
                status = 1;
                break;
            }
            QThread::msleep(2100);
            // Untimed, like syncFloor, so the server's sync after the expunge is paid before the
            // engine runs.
            floorRun(profile, password, kNarrowListItems);
            Run expunged = engineRun(profile, password, cacheFile);
            if (!expunged.ok || expunged.rows != box.count) {
                std::fprintf(stderr, "expunged run failed: %lld rows, %s\n", static_cast<long long>(expunged.rows),
                             qPrintable(expunged.error));
                status = 1;
            }
            expungedTimes.push_back(expunged.seconds);
        }
        std::printf("  %d: cache read alone %.3f s; narrow floor just after the change (pays the server's sync) %.3f s\n",
                    box.count, median(loadTimes), median(afterChangeFloor));
        laterTimes[&box - boxes][1] = median(changedTimes);
        laterTimes[&box - boxes][2] = median(expungedTimes);
    }
    std::printf("\nlater sign-on with the header cache (engine), against the floor of the same run\n");
    std::printf("%-9s %11s %7s %18s %7s %15s %7s\n", "messages", "unchanged", "ratio", "+100 new, 100 flags",
                "ratio", "100 expunged", "ratio");
    // These ratios divide by t[3], the wide floor from the rotating runs, not by the floor timed
    // just after each change.
    for (std::size_t b = 0; b < std::size(boxes); ++b) {
        const auto &t = laterTimes[b];
        auto ratio = [&](double x) { return t[3] > 0 ? x / t[3] : 0.0; };
        std::printf("%-9d %11.3f %6.2fx %18.3f %6.2fx %15.3f %6.2fx\n", boxes[b].count, t[0], ratio(t[0]), t[1],
                    ratio(t[1]), t[2], ratio(t[2]));
    }
    // The peak covers the whole process, so it reflects the largest box and every run together.
    std::printf("peak resident memory of this process: %ld MB\n", maxRssMb());
    // Non-zero if any run or step failed; the timings are printed either way.
    return status;
}
