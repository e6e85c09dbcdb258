// The IMAP engine against a scripted server that misbehaves around STARTTLS and LOGIN.
#include "support/scriptedimapprofile.h"
#include "support/scriptedimapserver.h"

#include "platform/messaging/imapengine.h"

#include <gtest/gtest.h>

using namespace messaging;

namespace {

const QString kSecret = QStringLiteral("s3cret-Pa55");

struct ScriptCase
{
    const char *name;
    Security security;
    QStringList script;
    int error;
};

} // namespace

// With StartTls security, any reply to STARTTLS other than a clean OK, data that follows that OK,
// or a server that never offers STARTTLS must end the session as CertificateRefused. A plaintext
// greeting on an implicit TLS port, or a dropped connection, must end it as NetworkFailure. Each
// script still offers a LOGIN step, so a client that carried on would be caught.
TEST(ImapScript, StartTlsAttacksAndBrokenServersEndTheSessionBeforeThePasswordIsSent)
{
    // Judging by the case names, "X" closes the connection, and "$tag" stands for the tag of the
    // client command being answered.
    const ScriptCase cases[] = {
        {"BAD to STARTTLS", Security::StartTls,
         {"S: * OK ready", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 STARTTLS", "S: $tag OK done", "C: STARTTLS",
          "S: $tag BAD not now", "C: LOGIN", "S: $tag OK welcome"},
         errc::CertificateRefused},
        {"NO to STARTTLS", Security::StartTls,
         {"S: * OK ready", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 STARTTLS", "S: $tag OK done", "C: STARTTLS",
          "S: $tag NO maybe later", "C: LOGIN", "S: $tag OK welcome"},
         errc::CertificateRefused},
        {"data injected after STARTTLS OK", Security::StartTls,
         {"S: * OK ready", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 STARTTLS", "S: $tag OK done", "C: STARTTLS",
          "S: $tag OK begin TLS now", "S: * CAPABILITY IMAP4rev1 AUTH=PLAIN", "C: LOGIN", "S: $tag OK welcome"},
         errc::CertificateRefused},
        {"STARTTLS not offered", Security::StartTls,
         {"S: * OK ready", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 AUTH=PLAIN", "S: $tag OK done", "C: LOGIN",
          "S: $tag OK welcome"},
         errc::CertificateRefused},
        {"plaintext reply on an implicit TLS port", Security::Tls,
         {"S: * OK [CAPABILITY IMAP4rev1] ready", "C: LOGIN", "S: $tag OK welcome"}, errc::NetworkFailure},
        {"connection closed after the greeting", Security::StartTls, {"S: * OK ready", "X"}, errc::NetworkFailure},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedImapServer server(c.script);
        // Each case gets a fresh server and engine, so a failure in one case cannot leave state
        // behind for the next.
        ImapEngine engine(testsupport::scriptedImapProfile(server.port(), c.security), 5);
        NoProgress progress;
        Status status = engine.open(kSecret, progress);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().number, c.error) << status.error().text.toStdString();
        // Waits for the server to finish, so that received() holds everything the client wrote
        // before the checks below read it.
        server.waitFinished(10000);
        const QByteArray sent = server.received();
        // The password bytes must never be sent. Upper-casing catches any spelling of LOGIN, and
        // the spaces around it match the word as a command after the tag, not inside another
        // token.
        EXPECT_FALSE(sent.contains(kSecret.toUtf8())) << sent.toStdString();
        EXPECT_FALSE(sent.toUpper().contains(" LOGIN ")) << sent.toStdString();
        // A failed open must leave the engine signed off, so a later call reports NotSignedOn
        // instead of reusing the half-open connection.
        EXPECT_EQ(engine.listInbox(progress).error().number, errc::NotSignedOn);
    }
}

// Refusals and silence from the server map onto error numbers. A NO to LOGIN gives LoginFailure. A
// server that never greets, or a NO to SELECT after a good login, gives NetworkFailure.
TEST(ImapScript, ServerRepliesBecomeLoginAndNetworkFailures)
{
    const ScriptCase cases[] = {
        {"LOGIN refused", Security::None,
         {"S: * OK ready", "C: LOGIN", "S: $tag NO [AUTHENTICATIONFAILED] Authentication failed."}, errc::LoginFailure},
        {"silent server", Security::None, {"C: NEVER"}, errc::NetworkFailure},
        {"SELECT refused", Security::None,
         {"S: * OK ready", "C: LOGIN", "S: $tag OK welcome", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1",
          "S: $tag OK done", "C: SELECT", "S: $tag NO no such mailbox"},
         errc::NetworkFailure},
    };
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedImapServer server(c.script);
        ImapEngine engine(testsupport::scriptedImapProfile(server.port(), c.security), 2);
        NoProgress progress;
        Status status = engine.open(kSecret, progress);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().number, c.error) << status.error().text.toStdString();
        // A script mismatch is tolerated only in the NetworkFailure cases, where the exchange
        // stops early, for example on the "C: NEVER" step that is never met. A LoginFailure case
        // must follow its script exactly.
        EXPECT_TRUE(server.mismatches().isEmpty() || c.error == errc::NetworkFailure)
            << server.mismatches().join(QLatin1Char('\n')).toStdString();
    }
}

// The script announces 3 EXISTS, and then an EXPUNGE arrives between two FETCH replies.
TEST(ImapScript, ListKeepsItsOwnCountWhenTheServerReportsExpunges)
{
    // Another client's EXPUNGE arrives in the middle of our fetch: the list holds exactly
    // the rows the server sent, whatever libetpan's message count says afterwards.
    testsupport::ScriptedImapServer server({
        "S: * OK ready", "C: LOGIN", "S: $tag OK welcome", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS",
        "S: $tag OK done", "C: SELECT", "S: * 3 EXISTS", "S: $tag OK [READ-WRITE] selected", "C: UID FETCH",
        "S: * 1 FETCH (UID 10 FLAGS (\\Seen) INTERNALDATE \"01-Jan-2026 10:00:00 -0530\" RFC822.SIZE 100 ENVELOPE "
        "(NIL \"one\" ((\"A\" NIL \"a\" \"x.org\")) NIL NIL NIL NIL NIL NIL NIL) BODYSTRUCTURE (\"text\" \"plain\" NIL "
        "NIL NIL \"7bit\" 5 1))",
        "S: * 2 EXPUNGE",
        "S: * 2 FETCH (UID 30 FLAGS () INTERNALDATE \"01-Jan-2026 10:00:00 +0000\" RFC822.SIZE 100 ENVELOPE "
        "(NIL \"=?UTF-8?B?w7xiZXI=?=\" NIL NIL NIL NIL NIL NIL NIL NIL) BODYSTRUCTURE (\"text\" \"plain\" NIL NIL NIL "
        "\"7bit\" 5 1))",
        "S: $tag OK fetched", "C: LOGOUT", "S: * BYE", "S: $tag OK bye"});
    ImapEngine engine(testsupport::scriptedImapProfile(server.port(), Security::None), 5);
    NoProgress progress;
    ASSERT_TRUE(engine.open(kSecret, progress).ok());
    Result<QList<Envelope>> rows = engine.listInbox(progress);
    ASSERT_TRUE(rows.ok()) << rows.error().text.toStdString();
    // Two rows, matching the two FETCH replies, not the announced 3 and not 3 minus the one
    // expunged.
    ASSERT_EQ(rows.value().size(), 2);
    EXPECT_EQ(rows.value()[0].uid, 10u);
    // The \Seen flag clears unread. The second row's empty FLAGS list leaves it unread.
    EXPECT_FALSE(rows.value()[0].unread);
    // -0530 is five and a half hours behind UTC.
    EXPECT_EQ(rows.value()[0].received, QDateTime(QDate(2026, 1, 1), QTime(15, 30), Qt::UTC));
    EXPECT_EQ(rows.value()[1].uid, 30u);
    EXPECT_TRUE(rows.value()[1].unread);
    // The subject arrives as a base64 encoded word and is shown decoded.
    EXPECT_EQ(rows.value()[1].subject, QStringLiteral("über"));
    // close sends the LOGOUT that the script expects, so an empty mismatch list below shows the
    // whole script was played out.
    engine.close();
    server.waitFinished(10000);
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join(QLatin1Char('\n')).toStdString();
}

// The Q-encoded words hold CR, LF and tab bytes inside a subject, a sender name and a To name.
TEST(ImapScript, HeaderTextWithLineBreaksIsShownOnOneLine)
{
    // Encoded words may carry CR, LF and tabs; the list shows one line per message.
    testsupport::ScriptedImapServer server({
        "S: * OK ready", "C: LOGIN", "S: $tag OK welcome", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS",
        "S: $tag OK done", "C: SELECT", "S: * 1 EXISTS", "S: $tag OK [READ-WRITE] selected", "C: UID FETCH",
        "S: * 1 FETCH (UID 10 FLAGS () INTERNALDATE \"01-Jan-2026 10:00:00 +0000\" RFC822.SIZE 100 ENVELOPE "
        "(NIL \"=?UTF-8?Q?Hi=0D=0Athere=09now?=\" ((\"=?UTF-8?Q?Ann=0ALee?=\" NIL \"a\" \"x.org\")) NIL NIL "
        "((\"=?UTF-8?Q?=0D=0ABob?=\" NIL \"b\" \"x.org\")) NIL NIL NIL NIL) BODYSTRUCTURE (\"text\" \"plain\" NIL "
        "NIL NIL \"7bit\" 5 1))",
        "S: $tag OK fetched", "C: LOGOUT", "S: * BYE", "S: $tag OK bye"});
    ImapEngine engine(testsupport::scriptedImapProfile(server.port(), Security::None), 5);
    NoProgress progress;
    ASSERT_TRUE(engine.open(kSecret, progress).ok());
    Result<QList<Envelope>> rows = engine.listInbox(progress);
    ASSERT_TRUE(rows.ok()) << rows.error().text.toStdString();
    ASSERT_EQ(rows.value().size(), 1);
    // "Hi", CR LF, "there", tab, "now": each run of line-break or tab characters becomes one
    // space.
    EXPECT_EQ(rows.value()[0].subject, QStringLiteral("Hi there now"));
    // A lone LF inside a name also becomes a space.
    EXPECT_EQ(rows.value()[0].from.name, QStringLiteral("Ann Lee"));
    // Sender and reply-to are NIL in the ENVELOPE, so the only recipient is the one To address.
    ASSERT_EQ(rows.value()[0].recipients.size(), 1);
    // A CR LF at the very start is dropped, not turned into a leading space.
    EXPECT_EQ(rows.value()[0].recipients[0].name, QStringLiteral("Bob"));
    engine.close();
    server.waitFinished(10000);
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join(QLatin1Char('\n')).toStdString();
}

// The FETCH line announces a 33-byte literal, but only "Hello" arrives before the connection
// closes.
TEST(ImapScript, ServerThatClosesInsideALiteralEndsTheFetchWithAnError)
{
    // The connection ends before the literal's bytes are all there: the fetch fails at
    // once instead of waiting for bytes that can never come.
    testsupport::ScriptedImapServer server({
        "S: * OK ready", "C: LOGIN", "S: $tag OK welcome", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS",
        "S: $tag OK done", "C: SELECT", "S: * 1 EXISTS", "S: $tag OK [READ-WRITE] selected", "C: UID FETCH",
        "S: * 1 FETCH (UID 10 FLAGS () BODY[HEADER.FIELDS (DISPOSITION-NOTIFICATION-TO)] {33}", "S: Hello", "X"});
    ImapEngine engine(testsupport::scriptedImapProfile(server.port(), Security::None), 5);
    NoProgress progress;
    ASSERT_TRUE(engine.open(kSecret, progress).ok());
    Result<QList<Envelope>> rows = engine.listInbox(progress);
    // listInbox must return a failure rather than a partial list.
    ASSERT_FALSE(rows.ok());
    EXPECT_EQ(rows.error().number, errc::NetworkFailure) << rows.error().text.toStdString();
    // close is still called after the failed fetch.
    engine.close();
}
