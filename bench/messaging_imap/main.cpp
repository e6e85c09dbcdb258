// Benchmark: sign-on and inbox listing of 10,000 and 50,000 messages over loopback IMAPS,
// the IMAP engine against a minimal reader that only counts the FETCH responses (the
// floor), alternating in one run; the same through the two messaging controls (worker
// thread, progress window, the service's list); and the engine with its header cache (a
// later sign-on). Prints medians and ratios against the floor; asserts nothing.
#include "bench/benchstats.h"
#include "rawimapreader.h"

#include "integration/mail/mailservers.h"

#include "platform/messaging/imapengine.h"

#include "platform/messaging.h"
#include "platform/messaging/profiles.h"
#include "platform/messaging/datafolders.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace messaging;

namespace {

using benchstats::maxRssMb;
using benchstats::median;

const QString kScripts = QStringLiteral(AUREVO_MAILSERVERS_DIR);



struct Run
{
    bool ok = false;
    double seconds = 0;
    qint64 rows = 0;
    QString error;
};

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
        run.rows = messages.MsgCount();
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.ok = true;
        session.setAction(platform::MapiSession::SignOff);
    } catch (const platform::Error &e) {
        run.error = e.Description();
    }
    return run;
}

Run floorRun(const Profile &profile, const QString &password)
{
    Run run;
    QElapsedTimer clock;
    clock.start();
    RawImapResult raw = rawImapList(profile.imap.host, profile.imap.port, profile.caFile, profile.user, password, clock);
    run.ok = raw.ok;
    run.error = raw.error;
    run.rows = raw.responses;
    run.seconds = raw.listedNs / 1e9;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = qEnvironmentVariableIntValue("BENCH_REPEATS") > 0 ? qEnvironmentVariableIntValue("BENCH_REPEATS") : 5;
    QTemporaryDir temp;
    const QString envFile = temp.filePath(QStringLiteral("mailservers.env"));
    if (QProcess::execute(QStringLiteral("sh"), {kScripts + QStringLiteral("/start.sh"), envFile}) != 0) {
        std::fprintf(stderr, "could not start the mail servers (tools/mailservers/start.sh needs root)\n");
        return 1;
    }
    qputenv("AUREVO_MAILSERVERS_ENV", QFile::encodeName(envFile));
    // The service's settings and data stay inside this run's folder.
    qputenv("CINDERVALE_MESSAGING_CONFIG", QFile::encodeName(temp.filePath(QStringLiteral("profiles.ini"))));
    qputenv("CINDERVALE_MESSAGING_DATA", QFile::encodeName(temp.filePath(QStringLiteral("data"))));
    const mailtest::MailServers *servers = mailtest::MailServers::get();
    int status = 0;
    struct Box
    {
        QString user;
        int count;
    } boxes[] = {{QStringLiteral("alice"), 10000}, {QStringLiteral("bob"), 50000}};

    std::printf("IMAP sign-on and list over loopback TLS, %d runs each, alternating\n", repeats);
    std::printf("%-9s %11s %11s %7s %13s %7s %12s %7s\n", "messages", "engine (s)", "floor (s)", "ratio",
                "controls (s)", "ratio", "cached (s)", "ratio");
    for (const Box &box : boxes) {
        if (!servers || !servers->seedOnce(box.user, box.count)) {
            std::fprintf(stderr, "seeding failed\n");
            status = 1;
            break;
        }
        const Profile profile = servers->profile(box.user, Security::Tls);
        if (Status saved = ProfileStore().save(profile); !saved) {
            std::fprintf(stderr, "profile: %s\n", qPrintable(saved.error().text));
            status = 1;
            break;
        }
        const QString password = servers->password(box.user);

        // The first fetch makes the server build its index and cache; not measured.
        Run warm = floorRun(profile, password);
        Run warmEngine = engineRun(profile, password);
        if (!warm.ok || !warmEngine.ok || warm.rows != box.count || warmEngine.rows != box.count) {
            std::fprintf(stderr, "warm-up failed: floor %lld rows %s, engine %lld rows %s\n",
                         static_cast<long long>(warm.rows), qPrintable(warm.error),
                         static_cast<long long>(warmEngine.rows), qPrintable(warmEngine.error));
            status = 1;
            break;
        }
        // A later sign-on with the header cache: flags of known messages only.
        const QString cacheFile = temp.filePath(box.user + QStringLiteral("-headers.sqlite"));
        engineRun(profile, password, cacheFile);
        std::vector<double> engineTimes, floorTimes, cachedTimes, controlTimes;
        for (int i = 0; i < repeats; ++i) {
            const bool engineFirst = i % 2 == 0;
            for (int k = 0; k < 2; ++k) {
                const bool engineTurn = (k == 0) == engineFirst;
                Run run = engineTurn ? engineRun(profile, password) : floorRun(profile, password);
                if (!run.ok || run.rows != box.count) {
                    std::fprintf(stderr, "run failed: %lld rows, %s\n", static_cast<long long>(run.rows),
                                 qPrintable(run.error));
                    status = 1;
                }
                (engineTurn ? engineTimes : floorTimes).push_back(run.seconds);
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
        const double e = median(engineTimes), f = median(floorTimes), c = median(cachedTimes),
                     m = median(controlTimes);
        auto ratio = [f](double x) { return f > 0 ? x / f : 0.0; };
        std::printf("%-9d %11.3f %11.3f %6.2fx %13.3f %6.2fx %12.3f %6.2fx\n", box.count, e, f, ratio(e), m, ratio(m), c,
                    ratio(c));
        std::fflush(stdout);
    }
    std::printf("peak resident memory of this process: %ld MB\n", maxRssMb());
    QProcess::execute(QStringLiteral("sh"), {kScripts + QStringLiteral("/stop.sh"), envFile});
    return status;
}
