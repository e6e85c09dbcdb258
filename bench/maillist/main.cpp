// Benchmark: logon to an inbox of 10,000 and of 50,000 messages until the message list
// is built and shown, against the sum of the service's own fetch of the same messages
// (no window) and a bare list widget filled with the same ready-made lines; and the
// list build alone. First on the local store, then on loopback IMAP (with the raw FETCH
// reader as a further floor) when the test mail servers can be started: "imap warm"
// rows with the header cache of an earlier sign-on, "imap cold" rows with the cache
// removed before each run. Prints medians and ratios; asserts nothing.
#include "bench/benchstats.h"
#include "rawimapreader.h"

#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/mailforms.h"
#include "mail/module1.h"
#include "platform/forms.h"
#include "platform/messaging.h"
#include "platform/messaging/datafolders.h"
#include "platform/messaging/localstore.h"
#include "platform/messaging/profiles.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using benchstats::maxRssMb;
using benchstats::median;

const QString kScripts = QStringLiteral(AUREVO_MAILSERVERS_DIR);



double seconds(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }

void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

struct Account
{
    QString user; // profile name; empty: the default (local) profile
    QString password;
};

struct Failure
{
    QString text;
};

void signOnControls(platform::MapiSession &session, const Account &account)
{
    session.setUserName(account.user);
    session.setPassword(account.password);
    session.setLogonUI(false);
}

// The whole road through the window: Lo&gon until the list is built and painted.
double windowLogon(const Account &account, int expected, QStringList *lines)
{
    Maildesk *desk = forms::runtime().get<Maildesk>();
    desk->resize(900, 650);
    forms::runtime().show(desk);
    settle();
    signOnControls(*desk->MapiSess, account);
    QElapsedTimer t;
    t.start();
    desk->Logon->trigger();
    QCoreApplication::processEvents(); // the list window's first paint
    const double s = seconds(t);
    MailLst *list = forms::runtime().loaded<MailLst>();
    if (!list || list->MList->count() != expected)
        throw Failure{QStringLiteral("the window listed %1 lines, not %2").arg(list ? list->MList->count() : -1).arg(expected)};
    if (lines) {
        lines->clear();
        for (int i = 0; i < list->MList->count(); ++i)
            lines->append(list->MList->text(i));
    }
    forms::runtime().unload(desk); // closes the list; the session signs off with the controls
    settle();
    return s;
}

// The service alone: sign-on and fetch through the controls, no window. Reading the
// four fields of every message, and the list's one read of all rows, are timed apart,
// for information.
double serviceFetch(const Account &account, int expected, double *reading, double *bulk)
{
    platform::MapiSession session;
    platform::MapiMessages messages;
    signOnControls(session, account);
    QElapsedTimer t;
    t.start();
    session.setAction(platform::MapiSession::SignOn);
    messages.setSessionID(session.SessionID());
    messages.setFetchUnreadOnly(false);
    messages.setAction(platform::MapiMessages::Fetch);
    const double s = seconds(t);
    if (messages.MsgCount() != expected)
        throw Failure{QStringLiteral("the service fetched %1, not %2").arg(messages.MsgCount()).arg(expected)};
    t.restart();
    qint64 sink = messages.messageListRows().size();
    *bulk = seconds(t);
    t.restart();
    for (int i = 0; i < messages.MsgCount(); ++i) {
        messages.setMsgIndex(i);
        sink += messages.MsgRead() + messages.MsgOrigDisplayName().size() + messages.MsgSubject().size()
                + messages.MsgDateReceived().size();
    }
    *reading = seconds(t) + (sink < 0 ? 1 : 0);
    session.setAction(platform::MapiSession::SignOff);
    return s;
}

// A bare list widget (uniform item sizes, as the message list) filled with ready lines.
double bareList(const QStringList &lines)
{
    QListWidget list;
    list.setUniformItemSizes(true);
    list.resize(440, 200);
    list.show();
    settle();
    QElapsedTimer t;
    t.start();
    list.addItems(lines);
    QCoreApplication::processEvents();
    return seconds(t);
}

// LoadMessageList alone, on a fetched session, until the list has painted; and reading
// the text of every line afterwards (each made on first read), for information.
void fillRuns(const Account &account, int repeats, std::vector<double> &build, std::vector<double> &allLines)
{
    Maildesk *desk = forms::runtime().get<Maildesk>();
    desk->resize(900, 650);
    forms::runtime().show(desk);
    signOnControls(*desk->MapiSess, account);
    desk->Logon->trigger();
    for (int i = 0; i < repeats; ++i) {
        settle();
        QElapsedTimer t;
        t.start();
        Module1::LoadMessageList(*desk->MapiMess);
        QCoreApplication::processEvents();
        build.push_back(seconds(t));
        MailLst *list = forms::runtime().loaded<MailLst>();
        t.restart();
        qint64 sink = 0;
        for (int row = 0; row < list->MList->count(); ++row)
            sink += list->MList->text(row).size();
        allLines.push_back(seconds(t) + (sink < 0 ? 1 : 0));
    }
    forms::runtime().unload(desk);
    settle();
}

// `beforeEachRun`, when given, runs before every measured logon and fetch (the cold
// rows remove the header cache there); the list-build rows are measured only without
// it, since they start after the logon.
void measure(const char *store, const Account &account, int count, int repeats,
             const std::function<double()> &rawFloor, const std::function<void()> &beforeEachRun = {})
{
    const auto prepare = [&] {
        if (beforeEachRun)
            beforeEachRun();
    };
    QStringList lines;
    double reading = 0, bulkRead = 0;
    // Warm-up: caches of the server and the service; not measured.
    windowLogon(account, count, &lines);
    serviceFetch(account, count, &reading, &bulkRead);
    std::vector<double> window, fetch, reads, bulk, bare, raw;
    for (int i = 0; i < repeats; ++i) {
        if (i % 2 == 0) {
            prepare();
            window.push_back(windowLogon(account, count, nullptr));
            prepare();
            fetch.push_back(serviceFetch(account, count, &reading, &bulkRead));
        } else {
            prepare();
            fetch.push_back(serviceFetch(account, count, &reading, &bulkRead));
            prepare();
            window.push_back(windowLogon(account, count, nullptr));
        }
        reads.push_back(reading);
        bulk.push_back(bulkRead);
        bare.push_back(bareList(lines));
        if (rawFloor)
            raw.push_back(rawFloor());
    }
    std::vector<double> build, allLines;
    if (!beforeEachRun)
        fillRuns(account, repeats, build, allLines);

    const double w = median(window), f = median(fetch), b = median(bare);
    const double r = median(reads);
    std::printf("%-10s %7d  window %7.3f s | fetch %7.3f + bare list %6.3f = %7.3f s, ratio %5.2fx (target 1.20)"
                " | with the service's field reads %6.3f s: %7.3f s, ratio %5.2fx",
                store, count, w, f, b, f + b, (f + b) > 0 ? w / (f + b) : 0.0, r, f + r + b,
                (f + r + b) > 0 ? w / (f + r + b) : 0.0);
    if (!raw.empty())
        std::printf(" | raw FETCH %6.3f s", median(raw));
    std::printf("\n");
    if (!build.empty())
        std::printf("%-10s %7d  list build %7.3f s | the service's one read of all rows alone %6.3f s"
                    " | every line's text read afterwards %7.3f s\n",
                    store, count, median(build), median(bulk), median(allLines));
    std::fflush(stdout);
}

// Fills the default local profile's store with `count` messages in one transaction.
bool seedLocalStore(int count)
{
    messaging::ProfileStore profiles;
    const std::optional<messaging::Profile> profile = profiles.find(QString());
    if (!profile)
        return false;
    messaging::sql::Database db;
    if (!db.open(messaging::LocalEngine::databasePath(*profile)) || !messaging::LocalEngine::createSchema(db))
        return false;
    db.exec("BEGIN");
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    for (int n = 0; n < count; ++n) {
        const QByteArray raw = QStringLiteral("From: Sender %1 <sender%2@example.org>\r\nTo: %3\r\nSubject: Message %1\r\n"
                                              "Date: %4\r\nMessage-ID: <%1@bench.example.org>\r\n\r\nHello number %1.\r\n")
                                   .arg(n)
                                   .arg(n % 7)
                                   .arg(profile->address.isEmpty() ? QStringLiteral("me@localhost") : profile->address)
                                   .arg(start.addSecs(60 * n).toString(Qt::RFC2822Date))
                                   .toUtf8();
        if (!messaging::LocalEngine::deliver(db, raw, start.addSecs(60 * n)))
            return false;
    }
    return db.exec("COMMIT");
}

QHash<QString, QString> readEnv(const QString &path)
{
    QHash<QString, QString> values;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
    return values;
}

QString passwordOf(const QString &usersFile, const QString &user)
{
    QFile file(usersFile);
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray &line : file.readAll().split('\n'))
            if (line.startsWith(user.toUtf8() + ':'))
                return QString::fromUtf8(line.mid(user.size() + 1)).trimmed();
    return {};
}

int localPart(int repeats)
{
    int status = 0;
    for (int count : {10000, 50000}) {
        QTemporaryDir data;
        qputenv("CINDERVALE_MESSAGING_DATA", data.filePath(QStringLiteral("data")).toUtf8());
        qputenv("CINDERVALE_MESSAGING_CONFIG", data.filePath(QStringLiteral("profiles.ini")).toUtf8());
        // The first sign-on adds the welcome message; seed after it.
        try {
            windowLogon(Account{}, 1, nullptr);
        } catch (const Failure &) {
        }
        if (!seedLocalStore(count)) {
            std::fprintf(stderr, "seeding the local store failed\n");
            return 1;
        }
        try {
            measure("local", Account{}, count + 1, repeats, {});
        } catch (const Failure &f) {
            std::fprintf(stderr, "local %d: %s\n", count, qPrintable(f.text));
            status = 1;
        } catch (const platform::Error &e) {
            std::fprintf(stderr, "local %d: service error %d %s\n", count, e.Number(), qPrintable(e.Description()));
            status = 1;
        }
    }
    return status;
}

int imapPart(int repeats)
{
    QTemporaryDir temp;
    const QString envFile = temp.filePath(QStringLiteral("mailservers.env"));
    if (QProcess::execute(QStringLiteral("sh"), {kScripts + QStringLiteral("/start.sh"), envFile}) != 0) {
        std::printf("imap: the test mail servers could not be started (tools/mailservers/start.sh needs root); skipped\n");
        return 0;
    }
    const QHash<QString, QString> env = readEnv(envFile);
    qputenv("CINDERVALE_MESSAGING_DATA", temp.filePath(QStringLiteral("data")).toUtf8());
    qputenv("CINDERVALE_MESSAGING_CONFIG", temp.filePath(QStringLiteral("profiles.ini")).toUtf8());
    int status = 0;
    const struct {
        const char *user;
        int count;
    } boxes[] = {{"alice", 10000}, {"bob", 50000}};
    for (const auto &box : boxes) {
        const QString user = QString::fromLatin1(box.user);
        if (QProcess::execute(env.value(QStringLiteral("MAILTEST_SEED")), {envFile, user, QString::number(box.count)}) != 0) {
            std::fprintf(stderr, "seeding %s failed\n", box.user);
            status = 1;
            break;
        }
        messaging::Profile profile;
        profile.name = user + QStringLiteral("-imap");
        profile.kind = messaging::Profile::Kind::Imap;
        profile.displayName = user;
        profile.address = user + QLatin1Char('@') + env.value(QStringLiteral("MAILTEST_DOMAIN"));
        profile.user = user;
        profile.imap = messaging::ServerEndpoint{QStringLiteral("localhost"),
                                                 env.value(QStringLiteral("MAILTEST_IMAPS_PORT")).toUShort(),
                                                 messaging::Security::Tls};
        profile.caFile = env.value(QStringLiteral("MAILTEST_CA"));
        if (auto saved = messaging::ProfileStore().save(profile); !saved) {
            std::fprintf(stderr, "profile: %s\n", qPrintable(saved.error().text));
            status = 1;
            break;
        }
        const Account account{profile.name, passwordOf(env.value(QStringLiteral("MAILTEST_USERS_FILE")), user)};
        auto raw = [&] {
            QElapsedTimer clock;
            clock.start();
            const RawImapResult r =
                rawImapList(profile.imap.host, profile.imap.port, profile.caFile, profile.user, account.password, clock);
            return r.ok ? r.listedNs / 1e9 : -1.0;
        };
        // Warm: the header cache that the previous sign-on left (the warm-up makes it).
        // Cold: the cache removed before each run, as at a profile's first sign-on.
        const QString cache = messaging::profileFolder(profile) + QStringLiteral("/imap-headers.sqlite");
        const auto removeCache = [cache] {
            for (const char *suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(cache + QLatin1String(suffix));
        };
        try {
            measure("imap warm", account, box.count, repeats, raw);
            measure("imap cold", account, box.count, repeats, raw, removeCache);
        } catch (const Failure &f) {
            std::fprintf(stderr, "imap %d: %s\n", box.count, qPrintable(f.text));
            status = 1;
        } catch (const platform::Error &e) {
            std::fprintf(stderr, "imap %d: service error %d %s\n", box.count, e.Number(), qPrintable(e.Description()));
            status = 1;
        }
    }
    QProcess::execute(QStringLiteral("sh"), {kScripts + QStringLiteral("/stop.sh"), envFile});
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    registerMailForms();
    forms::runtime().setEndHandler([] {});
    forms::setMessageBoxPresenter([](const QString &text) { std::fprintf(stderr, "message box: %s\n", qPrintable(text)); });
    const int repeats = qEnvironmentVariableIntValue("BENCH_REPEATS") > 0 ? qEnvironmentVariableIntValue("BENCH_REPEATS") : 9;

    std::printf("Message list benchmark, medians of %d runs, alternating; the window's logon against the\n"
                "service's own fetch plus a bare list widget filled with the same lines\n",
                repeats);
    int status = localPart(repeats);
    if (qEnvironmentVariableIsEmpty("BENCH_SKIP_IMAP"))
        status |= imapPart(repeats);
    std::printf("peak resident memory of this process: %ld MB\n", maxRssMb());
    return status;
}
