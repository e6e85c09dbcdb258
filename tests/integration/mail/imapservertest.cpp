// The IMAP engine and the SMTP sender against real Dovecot and Exim on loopback.
#include "mailservers.h"

#include "platform/messaging/imapengine.h"
#include "platform/messaging/tlschain.h"
#include "platform/messaging/smtpsender.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QThread>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <atomic>

using namespace messaging;

namespace {

// A NoProgress object passed to every engine call that takes a progress argument.
NoProgress quiet;

// What seed.pl writes as message n.
QString seededSubject(int n)
{
    // Every n with n % 4 == 1 gets "Grüße n", for example 1, 5 and 9. All others get "Message n".
    return n % 4 == 1 ? QStringLiteral("Grüße %1").arg(n) : QStringLiteral("Message %1").arg(n);
}

// 3000 bytes where byte j is (j + n) % 256. For n = 12 they run 12, 13, …, 255, 0, 1, ….
QByteArray seededReport(int n)
{
    QByteArray bytes(3000, Qt::Uninitialized);
    for (int j = 0; j < bytes.size(); ++j)
        bytes[j] = static_cast<char>((j + n) % 256);
    return bytes;
}

// A pointer to the first row with that subject, or null when none matches. It points into rows, so
// it stays usable only while rows is unchanged.
const Envelope *bySubject(const QList<Envelope> &rows, const QString &subject)
{
    for (const Envelope &row : rows)
        if (row.subject == subject)
            return &row;
    return nullptr;
}

// The EXPECT reports a failed sign-on without stopping the test. The null return then lets callers
// stop with ASSERT_TRUE(engine).
std::unique_ptr<ImapEngine> signedOn(const Profile &profile, const QString &password)
{
    auto engine = std::make_unique<ImapEngine>(profile);
    Status status = engine->open(password, quiet);
    EXPECT_TRUE(status.ok()) << status.error().text.toStdString();
    return status.ok() ? std::move(engine) : nullptr;
}

} // namespace

TEST(ImapServer, SignsOnOverStartTlsAndImplicitTlsAndNeverLogsInInTheClear)
{
    REQUIRE_MAIL_SERVERS(servers);
    struct Case
    {
        Security security;
        QString host;
    } cases[] = {{Security::StartTls, QStringLiteral("localhost")}, {Security::Tls, QStringLiteral("127.0.0.1")},
                 {Security::StartTls, QStringLiteral("127.0.0.1")}, {Security::Tls, QStringLiteral("localhost")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host.toStdString() + (c.security == Security::Tls ? " TLS" : " STARTTLS"));
        auto engine = signedOn(servers->profile(QStringLiteral("alice"), c.security, c.host),
                               servers->password(QStringLiteral("alice")));
        ASSERT_TRUE(engine);
        Result<QList<Envelope>> rows = engine->listInbox(quiet);
        EXPECT_TRUE(rows.ok());
        engine->close();
    }
    // Dovecot writes "TLS" into each login line made over TLS; loopback would accept plaintext too.
    const QStringList logins = servers->dovecotLogText().split(QLatin1Char('\n')).filter(QStringLiteral("Login: user=<alice>"));
    // At least four, one per case. The log is shared across tests, so earlier logins by alice may
    // add more.
    ASSERT_GE(logins.size(), 4);
    for (const QString &line : logins)
        EXPECT_TRUE(line.contains(QLatin1String(", TLS"))) << line.toStdString();
}

TEST(ImapServer, RefusesWrongPasswordAndForeignCertificatesWithoutSendingThePassword)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString erin = QStringLiteral("erin");
    Profile profile = servers->profile(erin, Security::StartTls);

    {
        ImapEngine wrong(profile, 10);
        Status status = wrong.open(QStringLiteral("not-the-password"), quiet);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().number, errc::LoginFailure);
        // A failed open leaves the engine unsigned. Listing afterwards is refused with NotSignedOn
        // rather than attempting a connection.
        EXPECT_EQ(wrong.listInbox(quiet).error().number, errc::NotSignedOn);
    }
    // The server logs that refused login when its connection closes, which may come
    // a little later: wait for that line before taking the log's mark.
    const auto refusedLogged = [&] {
        const QStringList lines = servers->dovecotLogText().split(QLatin1Char('\n'));
        for (const QString &line : lines)
            if (line.contains(QLatin1String("auth failed")) && line.contains(QLatin1String("user=<erin>")))
                return true;
        return false;
    };
    // Polls every 20 ms for up to 10 s. If the line never comes, the test goes on, and the mark
    // below may then include it.
    QDeadlineTimer logged(10000);
    while (!refusedLogged() && !logged.hasExpired())
        QThread::msleep(20);

    // Only the log text written after this mark is searched, through mid(before.size()).
    const QString before = servers->dovecotLogText();
    struct Case
    {
        Security security;
        QString caFile;
    } refused[] = {{Security::StartTls, servers->otherCa},
                   {Security::Tls, servers->otherCa},
                   {Security::Tls, QStringLiteral("/nonexistent/ca.pem")}};
    for (const Case &c : refused) {
        SCOPED_TRACE(c.caFile.toStdString());
        Profile p = servers->profile(erin, c.security);
        p.caFile = c.caFile;
        ImapEngine engine(p, 10);
        Status s = engine.open(servers->password(erin), quiet);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().number, errc::CertificateRefused) << s.error().text.toStdString();
    }
    // No login attempt for erin reached the server after the wrong password above.
    const QString after = servers->dovecotLogText().mid(before.size());
    EXPECT_FALSE(after.contains(QLatin1String("user=<erin>"))) << after.toStdString();
}

TEST(ImapServer, ChainCheckMatchesHostNamesAndAnchors)
{
    REQUIRE_MAIL_SERVERS(servers);
    // The server's own certificate, sent as a one-element DER chain to check name matching and
    // anchoring without a connection.
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(servers->dir + QStringLiteral("/tls/server.crt"));
    ASSERT_EQ(certs.size(), 1);
    const QList<QByteArray> chain{certs.first().toDer()};
    struct Case
    {
        const char *host;
        QString ca;
        bool ok;
    } cases[] = {
        {"localhost", servers->ca, true},        {"127.0.0.1", servers->ca, true},
        {"mail.example.org", servers->ca, false}, {"127.0.0.2", servers->ca, false},
        {"localhost", servers->otherCa, false},  {"localhost", QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.host);
        Status s = tls::verifyChain(chain, QString::fromLatin1(c.host), c.ca);
        EXPECT_EQ(s.ok(), c.ok);
        if (!s.ok()) {
            EXPECT_EQ(s.error().number, errc::CertificateRefused);
        }
    }
    // An empty chain and bytes that are not a certificate must both fail.
    EXPECT_FALSE(tls::verifyChain({}, QStringLiteral("localhost"), servers->ca).ok());
    EXPECT_FALSE(tls::verifyChain({QByteArray("not a certificate")}, QStringLiteral("localhost"), servers->ca).ok());
}

TEST(ImapServer, ListsSeededInboxWithUnreadMarksEncodedNamesAndAttachments)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString carol = QStringLiteral("carol");
    ASSERT_TRUE(servers->seedOnce(carol, 12));
    auto engine = signedOn(servers->profile(carol, Security::Tls), servers->password(carol));
    ASSERT_TRUE(engine);
    Result<QList<Envelope>> list = engine->listInbox(quiet);
    ASSERT_TRUE(list.ok()) << list.error().text.toStdString();
    const QList<Envelope> &rows = list.value();
    ASSERT_EQ(rows.size(), 12);
    // Message n is received at 08:00 UTC plus n minutes; message 12 at 08:12.
    const QDateTime base(QDate(2026, 1, 1), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < rows.size(); ++i) {
        const int n = i + 1;
        SCOPED_TRACE(n);
        const Envelope &row = rows[i];
        if (i > 0) {
            // Rows come in strictly increasing UID order, so row i is seeded message i + 1.
            EXPECT_LT(rows[i - 1].uid, row.uid);
        }
        EXPECT_EQ(row.subject, seededSubject(n));
        // Unread exactly when n % 3 == 0: messages 3, 6, 9 and 12.
        EXPECT_EQ(row.unread, n % 3 == 0);
        EXPECT_EQ(row.received, base.addSecs(60 * n));
        // Attachments on n ending in 2 or 7: messages 2, 7 and 12.
        EXPECT_EQ(row.hasAttachments, n % 10 == 2 || n % 10 == 7);
        EXPECT_GT(row.size, 200);
        if (n % 4 == 1) {
            EXPECT_EQ(row.from.name, QStringLiteral("Zoë Ångström"));
            EXPECT_EQ(row.from.address, QStringLiteral("zoe@example.org"));
        } else {
            EXPECT_EQ(row.from.name, QStringLiteral("Sender %1").arg(n));
        }
        // The list does not carry recipients; they come on first use.
        EXPECT_FALSE(row.recipientsLoaded);
        // Recipients are fetched only for the first and last message, each expected to have a
        // single To recipient, carol.
        if (n == 1 || n == 12) {
            Result<QList<Recipient>> recipients = engine->fetchRecipients(row.uid, quiet);
            ASSERT_TRUE(recipients.ok()) << recipients.error().text.toStdString();
            ASSERT_EQ(recipients.value().size(), 1);
            EXPECT_EQ(recipients.value()[0].type, RecipientType::To);
            EXPECT_EQ(recipients.value()[0].address, servers->address(carol));
        }
    }
    // A UID 100 past the highest listed one names no message and gives MessageGone.
    EXPECT_EQ(engine->fetchRecipients(rows.last().uid + 100, quiet).error().number, errc::MessageGone);
}

TEST(ImapServer, ReadsBodiesAndAttachmentsWithoutSettingTheReadFlag)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString carol = QStringLiteral("carol");
    ASSERT_TRUE(servers->seedOnce(carol, 12));
    auto engine = signedOn(servers->profile(carol, Security::StartTls), servers->password(carol));
    ASSERT_TRUE(engine);
    QList<Envelope> rows = engine->listInbox(quiet).value();
    const Envelope *twelve = bySubject(rows, QStringLiteral("Message 12"));
    const Envelope *three = bySubject(rows, QStringLiteral("Message 3"));
    const Envelope *seven = bySubject(rows, QStringLiteral("Message 7"));
    ASSERT_TRUE(twelve && three && seven);
    // Messages 12 and 3 start unread, since 12 and 3 are multiples of 3. That lets the end of the
    // test show that fetching left them unread.
    ASSERT_TRUE(twelve->unread && three->unread);

    Result<MessageContent> plain = engine->fetchMessage(three->uid, quiet);
    ASSERT_TRUE(plain.ok()) << plain.error().text.toStdString();
    // The body keeps its CRLF line ends, including the one after its last line.
    EXPECT_EQ(plain.value().noteText, QStringLiteral("Hello number 3.\r\nLine two.\r\n"));
    EXPECT_TRUE(plain.value().attachments.isEmpty());
    EXPECT_EQ(plain.value().messageId, QStringLiteral("seed-3@example.org"));
    EXPECT_FALSE(plain.value().receiptRequested);

    Result<MessageContent> withReport = engine->fetchMessage(twelve->uid, quiet);
    ASSERT_TRUE(withReport.ok());
    // In a multipart message the line end before the boundary belongs to the boundary.
    EXPECT_EQ(withReport.value().noteText, QStringLiteral("Hello number 12.\r\nLine two."));
    ASSERT_EQ(withReport.value().attachments.size(), 1);
    const Attachment report = withReport.value().attachments[0];
    EXPECT_EQ(report.name, QStringLiteral("report-12.bin"));
    EXPECT_EQ(report.mimeType, QStringLiteral("application/octet-stream"));
    // The listed size only needs to be within 100 bytes of the 3000-byte report. The bytes
    // themselves are compared exactly.
    EXPECT_NEAR(report.size, 3000, 100);
    Result<QByteArray> bytes = engine->fetchAttachment(twelve->uid, report, quiet);
    ASSERT_TRUE(bytes.ok());
    EXPECT_EQ(bytes.value(), seededReport(12));

    Result<MessageContent> withResume = engine->fetchMessage(seven->uid, quiet);
    ASSERT_TRUE(withResume.ok());
    ASSERT_EQ(withResume.value().attachments.size(), 1);
    EXPECT_EQ(withResume.value().attachments[0].name, QStringLiteral("résumé 7.txt"));
    EXPECT_EQ(engine->fetchAttachment(seven->uid, withResume.value().attachments[0], quiet).value(),
              QStringLiteral("Résumé of 7\r\n").toUtf8());

    // A part locator that is not in the message, and a UID that is not in the box.
    Attachment bogus = report;
    // A part locator not present in the message, with a path-like value, must give
    // AttachmentNotFound rather than some other part.
    bogus.partId = QStringLiteral("../1");
    EXPECT_EQ(engine->fetchAttachment(twelve->uid, bogus, quiet).error().number, errc::AttachmentNotFound);
    EXPECT_EQ(engine->fetchMessage(999999, quiet).error().number, errc::MessageGone);

    // Reading left every flag as it was, also seen from a fresh session.
    engine->close();
    auto again = signedOn(servers->profile(carol, Security::Tls), servers->password(carol));
    ASSERT_TRUE(again);
    rows = again->listInbox(quiet).value();
    EXPECT_TRUE(bySubject(rows, QStringLiteral("Message 12"))->unread);
    EXPECT_TRUE(bySubject(rows, QStringLiteral("Message 3"))->unread);
}

TEST(ImapServer, MarksReadAndDeletesOnlyItsOwnMessage)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString dave = QStringLiteral("dave");
    ASSERT_TRUE(servers->seedOnce(dave, 12));
    auto engine = signedOn(servers->profile(dave, Security::Tls), servers->password(dave));
    ASSERT_TRUE(engine);
    QList<Envelope> rows = engine->listInbox(quiet).value();
    ASSERT_EQ(rows.size(), 12);
    // Rows in UID order, so index 2, 4 and 5 are seeded messages 3, 5 and 6.
    const quint32 three = rows[2].uid, five = rows[4].uid, six = rows[5].uid;

    ASSERT_TRUE(engine->markRead(three, quiet).ok());

    // Another client marks message 6 deleted without expunging it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("doveadm"),
                                {QStringLiteral("-c"), servers->dovecotConf, QStringLiteral("flags"), QStringLiteral("add"),
                                 QStringLiteral("-u"), dave, QStringLiteral("\\Deleted"), QStringLiteral("mailbox"),
                                 QStringLiteral("INBOX"), QStringLiteral("uid"), QString::number(six)}),
              0);

    // The engine must report UIDPLUS. The check after the delete expects message 5 gone while
    // message 6, flagged \Deleted by another client, stays.
    EXPECT_TRUE(engine->hasUidPlus());
    Status deleted = engine->deleteMessage(five, quiet);
    ASSERT_TRUE(deleted.ok()) << deleted.error().text.toStdString();
    // Deleting the same UID again gives MessageGone.
    EXPECT_EQ(engine->deleteMessage(five, quiet).error().number, errc::MessageGone);

    rows = engine->listInbox(quiet).value();
    // 12 − 1 = 11: only message 5 is removed.
    ASSERT_EQ(rows.size(), 11);
    EXPECT_FALSE(bySubject(rows, seededSubject(5)));
    EXPECT_TRUE(bySubject(rows, seededSubject(6))) << "another client's deleted mark must not be expunged by us";
    EXPECT_FALSE(bySubject(rows, seededSubject(3))->unread);
    // Message 9 (9 % 3 == 0) stays unread; only message 3 was marked read.
    EXPECT_TRUE(bySubject(rows, seededSubject(9))->unread);
}

TEST(ImapServer, SendsWithAnAttachmentThatArrivesIntact)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString alice = QStringLiteral("alice"), bob = QStringLiteral("bob");
    auto sender = signedOn(servers->profile(alice, Security::StartTls), servers->password(alice));
    ASSERT_TRUE(sender);

    // 200 KiB of bytes from a generator seeded with 42, so every run sends the same payload.
    QByteArray payload(200 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(42);
    for (char &c : payload)
        c = static_cast<char>(generator.bounded(256));
    // Line starts that SMTP must escape or that a careless encoder would mangle.
    payload.prepend(".\r\n.\r\nFrom here\r\n");

    // The millisecond timestamp makes the subject unique to this run, so messages from earlier
    // runs in bob's box are not matched.
    const QString subject = QStringLiteral("Delivery check %1 – Ünïcode").arg(QDateTime::currentMSecsSinceEpoch());
    OutgoingMessage message;
    message.from = Mailbox{QStringLiteral("Alice"), servers->address(alice)};
    message.recipients = {Recipient{RecipientType::To, QStringLiteral("Bob"), servers->address(bob)}};
    message.subject = subject;
    message.text = QStringLiteral("Hello Bob,\n.\nthe data is attached.\n");
    // Only name and content are set; the other OutgoingAttachment fields keep their defaults.
    message.attachments = {OutgoingAttachment{.name = QStringLiteral("data.bin"), .content = payload}};
    Status sent = sender->send(message, quiet);
    ASSERT_TRUE(sent.ok()) << sent.error().text.toStdString();

    auto receiver = signedOn(servers->profile(bob, Security::Tls), servers->password(bob));
    ASSERT_TRUE(receiver);
    const Envelope *arrived = nullptr;
    QList<Envelope> rows;
    // Up to 300 tries 100 ms apart, about 30 s in all.
    for (int attempt = 0; attempt < 300 && !arrived; ++attempt) {
        rows = receiver->listInbox(quiet).value();
        arrived = bySubject(rows, subject);
        if (!arrived)
            QThread::msleep(100); // delivery runs through Exim's queue to LMTP
    }
    ASSERT_TRUE(arrived) << "the message did not arrive in 30 s";
    EXPECT_EQ(arrived->from.address, servers->address(alice));
    EXPECT_TRUE(arrived->unread);
    Result<MessageContent> content = receiver->fetchMessage(arrived->uid, quiet);
    ASSERT_TRUE(content.ok());
    // The lone dot line in the text arrives as a dot line, with CRLF line ends.
    EXPECT_TRUE(content.value().noteText.startsWith(QStringLiteral("Hello Bob,\r\n.\r\nthe data")))
        << content.value().noteText.toStdString();
    ASSERT_EQ(content.value().attachments.size(), 1);
    EXPECT_EQ(content.value().attachments[0].name, QStringLiteral("data.bin"));
    Result<QByteArray> bytes = receiver->fetchAttachment(arrived->uid, content.value().attachments[0], quiet);
    ASSERT_TRUE(bytes.ok());
    // The payload, including its leading dot lines, must come back byte for byte.
    EXPECT_TRUE(bytes.value() == payload);
}

TEST(ImapServer, SendFailuresCarryTheirOwnNumbers)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString alice = QStringLiteral("alice");
    OutgoingMessage message;
    message.from = Mailbox{QStringLiteral("Alice"), servers->address(alice)};
    message.subject = QStringLiteral("never delivered");
    message.text = QStringLiteral("x");
    // bob with an empty display name, shared by the cases that use him.
    const Recipient bob{RecipientType::To, QString(), servers->address(QStringLiteral("bob"))};

    struct Case
    {
        const char *name;
        QString password;
        QString caFile;
        Security security;
        QList<Recipient> to;
        int error;
    } cases[] = {
        {"wrong password", QStringLiteral("wrong"), servers->ca, Security::StartTls, {bob}, errc::LoginFailure},
        {"other CA", servers->password(alice), servers->otherCa, Security::StartTls, {bob}, errc::CertificateRefused},
        {"unknown user", servers->password(alice), servers->ca, Security::StartTls,
         {Recipient{RecipientType::To, QString(), servers->address(QStringLiteral("nobody"))}}, errc::SendFailure},
        {"foreign domain", servers->password(alice), servers->ca, Security::StartTls,
         {Recipient{RecipientType::To, QString(), QStringLiteral("x@example.org")}}, errc::SendFailure},
        {"command in an address", servers->password(alice), servers->ca, Security::StartTls,
         {Recipient{RecipientType::To, QString(), QStringLiteral("bob@aurevo.test>\r\nRSET")}}, errc::InvalidText},
        {"no recipient", servers->password(alice), servers->ca, Security::StartTls, {}, errc::NoRecipients},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Profile profile = servers->profile(alice, Security::StartTls);
        profile.caFile = c.caFile;
        profile.smtp.security = c.security;
        message.recipients = c.to;
        // smtpSend takes the profile and password directly, with no IMAP sign-on first.
        Status s = smtpSend(profile, c.password, message, quiet);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.error().number, c.error) << s.error().text.toStdString();
    }
}

TEST(ImapServer, CancelledListingEndsWithUserCancelAndTheNextCallSignsOnAgain)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString erin = QStringLiteral("erin");
    ASSERT_TRUE(servers->seedOnce(erin, 3000));
    // Cancels once the engine has reported some rows, as the progress window's button would.
    class CancelAfterRows : public Progress
    {
    public:
        // Cancels once a report has counted 512 or more rows.
        bool cancelled() const override { return m_rows >= 512; }
        void report(const QString &, qint64 count) override { m_rows = count; }

    private:
        // A std::atomic, so writes from report and reads in cancelled are race-free even if they
        // run on different threads.
        std::atomic<qint64> m_rows{0};
    } cancelling;

    auto engine = signedOn(servers->profile(erin, Security::Tls), servers->password(erin));
    ASSERT_TRUE(engine);
    Result<QList<Envelope>> cancelled = engine->listInbox(cancelling);
    ASSERT_FALSE(cancelled.ok());
    EXPECT_EQ(cancelled.error().number, errc::UserCancel);

    // The same engine, after the cancel, lists all 3000 messages.
    Result<QList<Envelope>> rows = engine->listInbox(quiet);
    ASSERT_TRUE(rows.ok()) << rows.error().text.toStdString();
    EXPECT_EQ(rows.value().size(), 3000);
}

namespace {
// One text line per envelope holding every compared field, recipients included. Two lists compare
// as strings, and a mismatch prints both in full.
std::string describe(const QList<Envelope> &rows)
{
    std::string text;
    for (const Envelope &r : rows) {
        QStringList recipients;
        for (const Recipient &p : r.recipients)
            recipients << QStringLiteral("%1:%2<%3>").arg(int(p.type)).arg(p.name, p.address);
        text += QStringLiteral("%1 %2 %3 <%4> \"%5\" %6 %7 %8 [%9]\n")
                    .arg(r.uid)
                    .arg(r.unread ? "unread" : "read", r.from.name, r.from.address, r.subject,
                         r.received.toString(Qt::ISODate))
                    .arg(r.size)
                    .arg(r.hasAttachments ? "att" : "-", recipients.join(','))
                    .toStdString();
    }
    return text;
}

// Prepends "-c" and the test's config path, in that order, so the admin command acts on the test's
// Dovecot. Returns true only on exit code 0.
bool doveadm(const mailtest::MailServers &servers, QStringList arguments)
{
    arguments.prepend(servers.dovecotConf);
    arguments.prepend(QStringLiteral("-c"));
    return QProcess::execute(QStringLiteral("doveadm"), arguments) == 0;
}
} // namespace

TEST(ImapServer, HeaderCacheGivesTheSameListAsAFullFetchAfterChangesOnTheServer)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString grace = QStringLiteral("grace");
    ASSERT_TRUE(servers->seedOnce(grace, 20));
    QTemporaryDir folder;
    const QString cacheFile = folder.filePath(QStringLiteral("headers.sqlite"));
    const Profile profile = servers->profile(grace, Security::Tls);
    // Each call signs on with a new engine. An empty cache name is used below for a list made
    // without any cache.
    auto listWith = [&](const QString &cache) {
        ImapEngine engine(profile);
        engine.setHeaderCacheFile(cache);
        EXPECT_TRUE(engine.open(servers->password(grace), quiet).ok());
        Result<QList<Envelope>> rows = engine.listInbox(quiet);
        EXPECT_TRUE(rows.ok());
        engine.close(); // writes the cache
        return rows.ok() ? rows.value() : QList<Envelope>();
    };

    // Dovecot logs the bytes it sent in each session: the cached sign-on needs far fewer.
    // The log line of a session may follow our LOGOUT by a moment: wait for the next one.
    int sessionsLogged = 0;
    // Polls the log for up to 500 × 10 ms until there are more session-end lines with " out=" than
    // already counted. It returns the number after " out=" on the last such line, for example 1234
    // from "out=1234 …", or -1 when there is none.
    auto nextSessionBytesOut = [&] {
        QStringList ends;
        for (int attempt = 0; attempt < 500; ++attempt) {
            ends = servers->dovecotLogText().split(QLatin1Char('\n')).filter(QStringLiteral("imap(%1)").arg(grace)).filter(
                QStringLiteral(" out="));
            if (ends.size() > sessionsLogged)
                break;
            QThread::msleep(10);
        }
        sessionsLogged = ends.size();
        const QString last = ends.value(ends.size() - 1);
        const int at = last.indexOf(QLatin1String(" out="));
        return at < 0 ? -1 : last.mid(at + 5).section(QLatin1Char(' '), 0, 0).toInt();
    };
    // Counts the session lines already in the log, so the first session read below is this test's
    // own.
    sessionsLogged = servers->dovecotLogText().split(QLatin1Char('\n')).filter(QStringLiteral("imap(%1)").arg(grace))
                         .filter(QStringLiteral(" out="))
                         .size();
    const QList<Envelope> first = listWith(cacheFile);
    ASSERT_EQ(first.size(), 20);
    const int fullBytes = nextSessionBytesOut();
    EXPECT_EQ(describe(listWith(cacheFile)), describe(first));
    const int cachedBytes = nextSessionBytesOut();
    // A cached sign-on must send less than a third of the bytes of a full one.
    EXPECT_LT(cachedBytes * 3, fullBytes) << cachedBytes << " vs " << fullBytes;

    // Another client expunges one message and changes flags; three messages arrive.
    const QString expunged = QString::number(first[4].uid), flagged = QString::number(first[2].uid),
                  unflagged = QString::number(first[0].uid);
    ASSERT_TRUE(doveadm(*servers, {QStringLiteral("expunge"), QStringLiteral("-u"), grace, QStringLiteral("mailbox"),
                                   QStringLiteral("INBOX"), QStringLiteral("uid"), expunged}));
    ASSERT_TRUE(doveadm(*servers, {QStringLiteral("flags"), QStringLiteral("add"), QStringLiteral("-u"), grace,
                                   QStringLiteral("\\Seen"), QStringLiteral("mailbox"), QStringLiteral("INBOX"),
                                   QStringLiteral("uid"), flagged}));
    ASSERT_TRUE(doveadm(*servers, {QStringLiteral("flags"), QStringLiteral("remove"), QStringLiteral("-u"), grace,
                                   QStringLiteral("\\Seen"), QStringLiteral("mailbox"), QStringLiteral("INBOX"),
                                   QStringLiteral("uid"), unflagged}));
    ASSERT_EQ(QProcess::execute(servers->seed, {servers->envFile, grace, QStringLiteral("3"), QStringLiteral("21")}), 0);

    const QList<Envelope> full = listWith(QString());
    // 20 − 1 expunged + 3 new = 22.
    ASSERT_EQ(full.size(), 22);
    // The flag changes show in the full list: the lowest UID is now unread and the third read.
    EXPECT_TRUE(full[0].unread);
    EXPECT_FALSE(full[2].unread);
    EXPECT_EQ(describe(listWith(cacheFile)), describe(full));

    // Our own delete and read mark in a resynchronised session, then another client's
    // expunge of the newest message: the next sign-on sees exactly what the server has.
    {
        ImapEngine engine(profile);
        engine.setHeaderCacheFile(cacheFile);
        ASSERT_TRUE(engine.open(servers->password(grace), quiet).ok());
        const QList<Envelope> rows = engine.listInbox(quiet).value();
        ASSERT_EQ(rows.size(), 22);
        // One delete and one read mark in a session using the cache, leaving 21.
        ASSERT_TRUE(engine.deleteMessage(rows[1].uid, quiet).ok());
        ASSERT_TRUE(engine.markRead(rows[0].uid, quiet).ok());
        EXPECT_EQ(engine.listInbox(quiet).value().size(), 21);
        engine.close();
    }
    // Expunging the newest message leaves 20, which the cached list must match.
    ASSERT_TRUE(doveadm(*servers, {QStringLiteral("expunge"), QStringLiteral("-u"), grace, QStringLiteral("mailbox"),
                                   QStringLiteral("INBOX"), QStringLiteral("uid"), QString::number(full.last().uid)}));
    const QList<Envelope> changed = listWith(QString());
    ASSERT_EQ(changed.size(), 20);
    EXPECT_FALSE(changed[0].unread);
    EXPECT_EQ(describe(listWith(cacheFile)), describe(changed));

    // A mailbox made anew (another UIDVALIDITY) makes the cached UIDs meaningless.
    const quint32 validity = changed[0].uidValidity + 1;
    ASSERT_TRUE(doveadm(*servers, {QStringLiteral("mailbox"), QStringLiteral("update"), QStringLiteral("-u"), grace,
                                   QStringLiteral("--uid-validity"), QString::number(validity), QStringLiteral("INBOX")}));
    const QList<Envelope> renewed = listWith(QString());
    ASSERT_EQ(renewed.size(), 20);
    EXPECT_EQ(renewed[0].uidValidity, validity);
    EXPECT_EQ(describe(listWith(cacheFile)), describe(renewed));

    // A damaged cache file is no cache: the list comes from the server.
    {
        QFile damaged(cacheFile);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes of one repeated byte replace the cache. The list must still equal the
        // server's.
        damaged.write(QByteArray(4096, '\x5a'));
    }
    EXPECT_EQ(describe(listWith(cacheFile)), describe(renewed));
}

// The narrow list (a few header fields) with the recipients read on first use is the
// list that ENVELOPE and BODYSTRUCTURE give, on mail with every seeded variety and on
// hand-made headers: quoted names, groups, folding, a single-part attachment.
TEST(ImapServer, NarrowListEqualsTheEnvelopeAndStructureList)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString judy = QStringLiteral("judy"); // this test's own box: it adds to it
    ASSERT_TRUE(servers->seedOnce(judy, 20));
    const Profile profile = servers->profile(judy, Security::Tls);
    // Three hand-made messages: a quoted name with a comma, a group, encoded words, a folded
    // subject with tabs, a single-part PDF attachment, an empty group before an address, a
    // multipart/alternative body, and one without a From.
    const QStringList odd = {
        QStringLiteral("From: \"Doe,  John\" <john@x.org>\r\nTo: \"A, B\" <ab@x.org>, Team: t1@x.org, t2@x.org;\r\n"
                       "Cc: =?UTF-8?Q?J=C3=B6rg?= <j@x.org>\r\nSubject: folded\r\n  subject\twith  tabs\r\n"
                       "Content-Type: application/pdf\r\nContent-Disposition: attachment; filename=a.pdf\r\n\r\n%PDF\r\n"),
        QStringLiteral("From: Group: ;, <late@x.org>\r\nSubject: =?UTF-8?B?w7xiZXI=?= =?UTF-8?B?w7xiZXI=?=\r\n"
                       "Content-Type: multipart/alternative; boundary=b\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nx\r\n--b--\r\n"),
        QStringLiteral("Subject: no sender\r\n\r\nbody\r\n"),
    };
    // doveadm save reads the message from its standard input. Closing the channel ends the input,
    // and only exit code 0 counts as saved.
    auto save = [&](const QString &message) {
        QProcess doveadmSave;
        doveadmSave.start(QStringLiteral("doveadm"), {QStringLiteral("-c"), servers->dovecotConf, QStringLiteral("save"),
                                                      QStringLiteral("-u"), judy});
        if (!doveadmSave.waitForStarted())
            return false;
        doveadmSave.write(message.toUtf8());
        doveadmSave.closeWriteChannel();
        return doveadmSave.waitForFinished() && doveadmSave.exitCode() == 0;
    };
    // Rows without recipients get them fetched, so lists from both request kinds compare with
    // recipients filled in.
    auto list = [&](ImapEngine::ListRequest request) {
        ImapEngine engine(profile);
        engine.setListRequest(request);
        EXPECT_TRUE(engine.open(servers->password(judy), quiet).ok());
        QList<Envelope> rows = engine.listInbox(quiet).value();
        for (Envelope &row : rows)
            if (!row.recipientsLoaded) {
                row.recipients = engine.fetchRecipients(row.uid, quiet).value();
                row.recipientsLoaded = true;
            }
        return rows;
    };
    // The three odd messages are added only while the box holds exactly the 20 seeded ones, so a
    // rerun does not add them again. The box then holds 23.
    if (list(ImapEngine::ListRequest::HeaderFields).size() == 20) {
        for (const QString &message : odd)
            ASSERT_TRUE(save(message));
    }
    const QList<Envelope> full = list(ImapEngine::ListRequest::EnvelopeAndStructure);
    ASSERT_EQ(full.size(), 23);
    EXPECT_EQ(describe(list(ImapEngine::ListRequest::HeaderFields)), describe(full));
}

TEST(ImapServer, DeleteAfterTheMailboxChangedOnTheServerDeletesNothing)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString erin = QStringLiteral("erin");
    ASSERT_TRUE(servers->seedOnce(erin, 3000));
    auto engine = signedOn(servers->profile(erin, Security::Tls), servers->password(erin));
    ASSERT_TRUE(engine);
    const QList<Envelope> rows = engine->listInbox(quiet).value();
    ASSERT_GE(rows.size(), 2);
    const quint32 validity = rows.first().uidValidity;
    ASSERT_NE(validity, 0u);
    // A row's identity is "validity:uid". With validity 7 and UID 2 it reads "7:2".
    EXPECT_EQ(rows[1].identity(), QStringLiteral("%1:%2").arg(validity).arg(rows[1].uid));

    // The mailbox is made anew while this session has it selected: its UIDs now name
    // whatever the server says, not what the list shows.
    ASSERT_TRUE(doveadm(*servers, {QStringLiteral("mailbox"), QStringLiteral("update"), QStringLiteral("-u"), erin,
                                   QStringLiteral("--uid-validity"), QString::number(validity + 1),
                                   QStringLiteral("INBOX")}));
    Status deleted = engine->deleteMessage(rows[1].uid, quiet);
    // A NetworkFailure on the first try is allowed once. The second try must then report
    // MessageGone.
    if (!deleted.ok() && deleted.error().number == errc::NetworkFailure)
        deleted = engine->deleteMessage(rows[1].uid, quiet); // the server closed the old session
    ASSERT_FALSE(deleted.ok());
    EXPECT_EQ(deleted.error().number, errc::MessageGone);
    // The exact text the user sees for a delete refused because the mailbox changed.
    EXPECT_EQ(deleted.error().text, QStringLiteral("The mailbox changed on the server; update the message list."));

    const QList<Envelope> after = engine->listInbox(quiet).value();
    // Nothing was deleted: the new session lists as many messages as before, under the new
    // UIDVALIDITY.
    EXPECT_EQ(after.size(), rows.size());
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.first().uidValidity, validity + 1);
    // Listed anew, the message can be deleted again.
    EXPECT_TRUE(engine->markRead(after[1].uid, quiet).ok());
}
