// Opening an IMAP session against the scripted server: every way it can fail leaves no
// session behind, and a failure halfway through a reconnect is not taken for a session.
#include "support/scriptedimapprofile.h"
#include "support/scriptedimapserver.h"

#include "platform/messaging/imapconnection.h"
#include "platform/messaging/imapengine.h"

#include <gtest/gtest.h>

using namespace messaging;

namespace {

// The password passed to every open; the scripted server answers LOGIN without checking it.
const QString kSecret = QStringLiteral("s3cret-Pa55");

// A whole sign-on up to the SELECT, as one list of script lines.
QStringList signOn(const QString &select)
{
    // S: lines are what the scripted server sends and C: lines are the command it expects next.
    // The select argument is the whole answer to SELECT, prefix included, and X in place of it
    // drops the connection.
    return {"S: * OK ready", "C: LOGIN", "S: $tag OK welcome", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS",
            "S: $tag OK done", "C: SELECT", select};
}

// One expected outcome of open against one script.
struct ScriptCase
{
    const char *name;
    QStringList script;
    // Anything other than 0 is the errc number that open must fail with.
    int error;            // 0: signed on
    // Only a substring is checked, so the rest of the error text can change freely.
    const char *saying;   // part of the error text
};

} // namespace

TEST(ImapConnection, OpensOnlyAWholeSessionAndSaysWhatWentWrong)
{
    // The successful case answers SELECT with EXISTS, UIDVALIDITY and READ-WRITE. The failing ones
    // cover refusals and drops at SELECT, a refused LOGIN, a BYE greeting, silence, and servers
    // that answer as something other than plain IMAP. C: NEVER leaves the server waiting for a
    // command that never comes.
    const ScriptCase cases[] = {
        {"ok", signOn("S: * 3 EXISTS\r\n* OK [UIDVALIDITY 7] v\r\n$tag OK [READ-WRITE] selected"), 0, ""},
        {"SELECT NO", signOn("S: $tag NO no such mailbox"), errc::NetworkFailure, "no such mailbox"},
        {"SELECT BAD", signOn("S: $tag BAD what"), errc::NetworkFailure, "what"},
        {"dropped at SELECT", signOn("X"), errc::NetworkFailure, "lost"},
        {"LOGIN NO", {"S: * OK ready", "C: LOGIN", "S: $tag NO [AUTHENTICATIONFAILED] no"}, errc::LoginFailure, "refused"},
        {"BYE greeting", {"S: * BYE too busy"}, errc::NetworkFailure, "Connecting"},
        {"no greeting", {"C: NEVER"}, errc::NetworkFailure, "sent no greeting"},
        {"another protocol", {"S: 220 mail.example.org ESMTP", "C: NEVER"}, errc::NetworkFailure,
         "not an IMAP mail server"},
        {"TLS on the plain port", {"S: \x16\x03\x01 hello", "C: NEVER"}, errc::NetworkFailure, "choose TLS"},
    };
    // Each case gets its own server and port, and SCOPED_TRACE puts the case name on every failure
    // inside the loop.
    for (const ScriptCase &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedImapServer server(c.script);
        const Profile profile = testsupport::scriptedImapProfile(server.port());
        auto canceller = std::make_shared<SocketCanceller>();
        ImapConnection connection(profile, 2, canceller);
        NoProgress progress;
        Result<ImapPtr> opened = connection.open(kSecret, progress);
        if (c.error == 0) {
            ASSERT_TRUE(opened.ok()) << opened.error().text.toStdString();
            // A successful open must also hand back a non-null session pointer.
            EXPECT_TRUE(opened.value());
        } else {
            ASSERT_FALSE(opened.ok());
            EXPECT_EQ(opened.error().number, c.error);
            EXPECT_TRUE(opened.error().text.contains(QLatin1String(c.saying))) << opened.error().text.toStdString();
        }
    }
}

// X ends each connection. The second sign-on fails at SELECT and is followed by another X. Only
// the third session runs the delete commands and LOGOUT.
TEST(ImapConnection, AFailedReconnectIsDroppedAndTheNextCallConnectsAgain)
{
    // First session: signed on, then the server goes away. The reconnect's SELECT is
    // refused; the call after that must open a third session, not use the second.
    QStringList script = signOn("S: * 0 EXISTS\r\n$tag OK selected");
    script << "X";
    script << signOn("S: $tag NO [UNAVAILABLE] try later") << "X";
    script << signOn("S: * 1 EXISTS\r\n* OK [UIDVALIDITY 9] v\r\n$tag OK selected");
    script << "C: UID FETCH" << "S: * 1 FETCH (UID 4)" << "S: $tag OK fetched"
           << "C: UID STORE" << "S: $tag OK stored" << "C: UID EXPUNGE" << "S: $tag OK expunged"
           << "C: LOGOUT" << "S: * BYE" << "S: $tag OK bye";
    testsupport::ScriptedImapServer server(script);
    ImapEngine engine(testsupport::scriptedImapProfile(server.port()), 5);
    NoProgress progress;
    ASSERT_TRUE(engine.open(kSecret, progress).ok());

    // The first call after the drop only reports NetworkFailure.
    Status lost = engine.downloadNewMail(progress); // NOOP on the closed connection
    EXPECT_EQ(lost.error().number, errc::NetworkFailure);
    // The reconnect signs on but SELECT is refused, and the server's reason reaches the error
    // text.
    Status refused = engine.deleteMessage(4, progress);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.error().text.contains(QLatin1String("try later"))) << refused.error().text.toStdString();
    // This call must connect a third time and delete there. Reusing the half-open second session
    // would not match the script.
    Status deleted = engine.deleteMessage(4, progress);
    EXPECT_TRUE(deleted.ok()) << deleted.error().text.toStdString();
    engine.close();
    server.waitFinished(10000);
    // An empty mismatch list means every client command matched its C: line in order.
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join(QLatin1Char('\n')).toStdString();
}

TEST(ImapConnection, AnUpdateThatCannotSelectSaysItWasUpdatingTheList)
{
    QStringList script = signOn("S: * 0 EXISTS\r\n$tag OK selected");
    // The second SELECT, sent for the update, is refused with "mailbox is locked".
    script << "C: SELECT" << "S: $tag NO mailbox is locked";
    testsupport::ScriptedImapServer server(script);
    ImapEngine engine(testsupport::scriptedImapProfile(server.port()), 5);
    NoProgress progress;
    ASSERT_TRUE(engine.open(kSecret, progress).ok());
    // A listing right after open sends nothing; only the second listing reselects and so meets the
    // refusal.
    ASSERT_TRUE(engine.listInbox(progress).ok()); // just selected: nothing asked
    Result<QList<Envelope>> rows = engine.listInbox(progress);
    ASSERT_FALSE(rows.ok());
    // The refusal is reported as a failure of updating the message list.
    EXPECT_TRUE(rows.error().text.startsWith(QLatin1String("Updating the message list"))) << rows.error().text.toStdString();
}

TEST(ImapConnection, CapabilitiesComeFromTheSignOnAndAreAskedOnlyWhenItSentNone)
{
    // What a server claims before LOGIN never stands for what it offers afterwards: with
    // UIDPLUS only after the sign-on, a delete must use UID EXPUNGE; with UIDPLUS only
    // before it, a plain EXPUNGE.
    const struct
    {
        const char *name;
        QStringList signOnScript;
        const char *expunge;
    } cases[] = {
        {"in LOGIN's answer",
         {"S: * OK [CAPABILITY IMAP4rev1] ready", "C: LOGIN", "S: $tag OK [CAPABILITY IMAP4rev1 UIDPLUS] welcome"},
         "C: UID EXPUNGE"},
        {"asked after LOGIN",
         {"S: * OK [CAPABILITY IMAP4rev1 UIDPLUS] ready", "C: LOGIN", "S: $tag OK welcome", "C: CAPABILITY",
          "S: * CAPABILITY IMAP4rev1", "S: $tag OK done"},
         "C: EXPUNGE"},
    };
    // The sign-on differs per case; SELECT, the delete's UID FETCH and UID STORE, the expunge
    // named by the case, and LOGOUT follow the same way in both.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList script = c.signOnScript;
        script << "C: SELECT" << "S: * 1 EXISTS\r\n* OK [UIDVALIDITY 9] v\r\n$tag OK selected"
               << "C: UID FETCH" << "S: * 1 FETCH (UID 4)" << "S: $tag OK fetched"
               << "C: UID STORE" << "S: $tag OK stored" << c.expunge << "S: $tag OK expunged"
               << "C: LOGOUT" << "S: * BYE" << "S: $tag OK bye";
        testsupport::ScriptedImapServer server(script);
        ImapEngine engine(testsupport::scriptedImapProfile(server.port()), 5);
        NoProgress progress;
        ASSERT_TRUE(engine.open(kSecret, progress).ok());
        Status deleted = engine.deleteMessage(4, progress);
        EXPECT_TRUE(deleted.ok()) << deleted.error().text.toStdString();
        engine.close();
        server.waitFinished(10000);
        EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join(QLatin1Char('\n')).toStdString();
    }
}
