// The IMAP engine behind the session worker, against the scripted server: Cancel ends
// a connect or a blocking read at once, a slow but steady download is not a stall, a
// changed UIDVALIDITY fails per-message actions, and the listing survives unsolicited
// FETCH responses.
#include "support/scriptedimapprofile.h"
#include "support/scriptedimapserver.h"

#include "platform/messaging/imapengine.h"
#include "platform/messaging/imapnestingguard.h"
#include "platform/messaging/worker.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace messaging;

namespace {

// The password passed to every open; the scripted server answers LOGIN without checking it.
const QString kSecret = QStringLiteral("s3cret-Pa55");

// Unlike the copy in imapconnectiontest, this one adds the "S: " prefix to the SELECT answer
// itself.
QStringList signOn(const QString &selected)
{
    return {"S: * OK ready", "C: LOGIN", "S: $tag OK welcome", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS",
            "S: $tag OK done", "C: SELECT", "S: " + selected};
}

// A full listing response for one message. The subject sits in the ENVELOPE field and the flags
// list is empty, with a fixed date, size and one plain-text body.
QString row(quint32 seq, quint32 uid, const QString &subject)
{
    return QStringLiteral("S: * %1 FETCH (UID %2 FLAGS () INTERNALDATE \"01-Jan-2026 10:00:00 +0000\" RFC822.SIZE 100 "
                          "ENVELOPE (NIL \"%3\" NIL NIL NIL NIL NIL NIL NIL NIL) BODYSTRUCTURE (\"text\" \"plain\" NIL "
                          "NIL NIL \"7bit\" 5 1))")
        .arg(seq)
        .arg(uid)
        .arg(subject);
}

// Clicks Cancel in the progress window as soon as it shows.
void cancelWhenShown(QObject *context)
{
    // The timer is parented to context, so it goes away with context even if no progress window
    // ever shows. It fires only while an event loop runs, such as the one running while
    // worker.call waits.
    auto *poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String("messagingProgress") && w->isVisible()) {
                if (auto *cancel = w->findChild<QPushButton *>(QStringLiteral("cancelButton"))) {
                    cancel->click();
                    // After one click the timer is deleted, so Cancel is clicked only once.
                    poll->deleteLater();
                    return;
                }
            }
        }
    });
    poll->start(20);
}

} // namespace

TEST(ImapEngineCancel, CancelEndsAConnectAndABlockingReadAtOnce)
{
    // Two servers that go silent: one before its greeting, one in the middle of a FETCH.
    // With a 30-second network timeout only the engine's cancel hook ends them early;
    // the worker's fallback would abandon the job still running (stuck()).
    struct Case
    {
        const char *name;
        QStringList script;
        bool signOnFirst;
    } cases[] = {
        {"silent before the greeting", {"C: NEVER"}, false},
        {"silent in a FETCH", signOn("* 1 EXISTS\r\n$tag OK selected") << "C: UID FETCH" << "C: NEVER", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedImapServer server(c.script);
        // The 30 is the network timeout from the comment above, long enough that only the cancel
        // hook can end the wait within the test.
        SessionWorker worker(std::make_unique<ImapEngine>(testsupport::scriptedImapProfile(server.port()), 30));
        auto open = [&] {
            return worker.call<Done>("Signing on", [](Engine &e, Progress &p) { return e.open(kSecret, p); });
        };
        QObject context;
        if (c.signOnFirst) {
            // Signing on first makes the cancel land in the silent FETCH; the other case arms it
            // before open, so it lands while the client waits for the greeting.
            ASSERT_TRUE(open().ok());
            cancelWhenShown(&context);
            auto read = worker.call<MessageContent>("Reading", [](Engine &e, Progress &p) { return e.fetchMessage(1, p); });
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().number, errc::UserCancel);
        } else {
            cancelWhenShown(&context);
            Status opened = open();
            ASSERT_FALSE(opened.ok());
            EXPECT_EQ(opened.error().number, errc::UserCancel);
            EXPECT_EQ(opened.error().text, QStringLiteral("The logon was cancelled."));
        }
        // stuck() would be true if the worker had given up on a job that was still running. No
        // LOGOUT shows the connection was not closed in an orderly way after the cancel.
        EXPECT_FALSE(worker.stuck()) << "the engine went on after Cancel";
        EXPECT_FALSE(server.received().contains("LOGOUT"));
    }
}

TEST(ImapEngineProgress, ASlowButSteadyBodyIsNotTakenForAStall)
{
    // 20 KB arrive in pieces of 1 KB every 50 ms (a second in all); the watchdog allows
    // 600 ms of silence.
    const QByteArray data(19998, 'x');
    // The literal announces 20000 bytes and the test expects exactly that many back, two more than
    // this line's characters.
    QStringList script = signOn("* 1 EXISTS\r\n$tag OK selected");
    // Going by the comment above, R: sets the piece size and the pause between pieces, and R: 0 0
    // goes back to sending at once for the tail.
    script << "C: UID FETCH" << "R: 1000 50" << "S: * 1 FETCH (UID 5 BODY[1] {20000}" << "S: " + QString::fromLatin1(data)
           << "S: )" << "S: $tag OK fetched" << "R: 0 0" << "C: LOGOUT" << "S: * BYE" << "S: $tag OK bye";
    testsupport::ScriptedImapServer server(script);
    SessionWorker worker(std::make_unique<ImapEngine>(testsupport::scriptedImapProfile(server.port()), 30));
    // Each 50 ms pause is well under the 600 ms limit, while the whole download takes about a
    // second.
    worker.setStallLimit(600);
    ASSERT_TRUE(worker.call<Done>("Signing on", [](Engine &e, Progress &p) { return e.open(kSecret, p); }).ok());
    Attachment part;
    part.name = QStringLiteral("big.txt");
    part.partId = QStringLiteral("1;7bit");
    auto bytes = worker.call<QByteArray>("Reading", [part](Engine &e, Progress &p) { return e.fetchAttachment(5, part, p); });
    ASSERT_TRUE(bytes.ok()) << bytes.error().text.toStdString();
    EXPECT_EQ(bytes.value().size(), 20000);
}

TEST(ImapEngineValidity, AChangedUidValidityFailsDeleteAndDeletesNothing)
{
    // The first session lists UIDs 10 and 11 under UIDVALIDITY 100 and then drops. The reconnect
    // reports 200 and is followed only by LOGOUT.
    QStringList script = signOn("* 2 EXISTS\r\n* OK [UIDVALIDITY 100] v\r\n$tag OK selected");
    script << "C: UID FETCH" << row(1, 10, "ten") << row(2, 11, "eleven") << "S: $tag OK fetched" << "X";
    // The mailbox was made anew: UID 11 is another message now.
    script << signOn("* 2 EXISTS\r\n* OK [UIDVALIDITY 200] v\r\n$tag OK selected") << "C: LOGOUT" << "S: * BYE"
           << "S: $tag OK bye";
    testsupport::ScriptedImapServer server(script);
    ImapEngine engine(testsupport::scriptedImapProfile(server.port()), 5);
    NoProgress progress;
    ASSERT_TRUE(engine.open(kSecret, progress).ok());
    Result<QList<Envelope>> rows = engine.listInbox(progress);
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 2);
    // A row's identity joins the UIDVALIDITY and the UID, so the same UID under a new validity is
    // another message.
    EXPECT_EQ(rows.value()[1].identity(), QStringLiteral("100:11"));

    Status lost = engine.deleteMessage(11, progress); // the old connection is gone
    EXPECT_FALSE(lost.ok());
    // The reconnect sees 200 and refuses the delete without sending anything. fetchMessage is
    // refused in the same way, and no STORE reaches the server.
    Status changed = engine.deleteMessage(11, progress);
    ASSERT_FALSE(changed.ok());
    EXPECT_EQ(changed.error().number, errc::MessageGone);
    EXPECT_EQ(changed.error().text, QStringLiteral("The mailbox changed on the server; update the message list."));
    EXPECT_EQ(engine.fetchMessage(11, progress).error().number, errc::MessageGone);
    engine.close();
    server.waitFinished(10000);
    EXPECT_FALSE(server.received().contains("STORE")) << server.received().toStdString();
}

TEST(ImapEngineListing, UnsolicitedFetchResponsesAddNoRows)
{
    // Another client's flag change arrives as a FETCH of its own, before and after the
    // message's own response, and one message is reported twice.
    QStringList script = signOn("* 3 EXISTS\r\n* OK [UIDVALIDITY 5] v\r\n$tag OK selected");
    // UID 20's flags-only FETCH arrives before its full row and UID 10's after its own. UID 30 is
    // sent twice in full. Only full rows may add entries, one per UID.
    script << "C: UID FETCH" << "S: * 2 FETCH (UID 20 FLAGS (\\Seen))" << row(1, 10, "ten") << row(2, 20, "twenty")
           << "S: * 1 FETCH (UID 10 FLAGS (\\Seen))" << row(3, 30, "thirty") << row(3, 30, "thirty")
           << "S: $tag OK fetched";
    testsupport::ScriptedImapServer server(script);
    ImapEngine engine(testsupport::scriptedImapProfile(server.port()), 5);
    NoProgress progress;
    ASSERT_TRUE(engine.open(kSecret, progress).ok());
    Result<QList<Envelope>> rows = engine.listInbox(progress);
    ASSERT_TRUE(rows.ok()) << rows.error().text.toStdString();
    ASSERT_EQ(rows.value().size(), 3);
    EXPECT_EQ(rows.value()[0].uid, 10u);
    // UID 10's row came with an empty flags list, and the \Seen that arrived after it is what
    // counts.
    EXPECT_FALSE(rows.value()[0].unread) << "the later flag change counts";
    EXPECT_EQ(rows.value()[1].subject, QStringLiteral("twenty"));
    EXPECT_EQ(rows.value()[2].uid, 30u);
}

TEST(ImapEngineMessages, ReadsMarksAndDeletesWithTheCommandsItShould)
{
    QStringList script = signOn("* 1 EXISTS\r\n* OK [UIDVALIDITY 3] v\r\n$tag OK selected");
    // The body: structure first, then the text part, never setting \Seen.
    script << "C: UID FETCH 8 (UID ENVELOPE BODYSTRUCTURE BODY.PEEK[HEADER.FIELDS"
           << "S: * 1 FETCH (UID 8 ENVELOPE (NIL \"hi\" NIL NIL NIL NIL NIL NIL NIL \"<m8@x>\") BODYSTRUCTURE "
              "(\"text\" \"plain\" (\"charset\" \"utf-8\") NIL NIL \"quoted-printable\" 12 1) "
              "BODY[HEADER.FIELDS (DISPOSITION-NOTIFICATION-TO)] {2}"
           << "S: " << "S: )" << "S: $tag OK fetched"
           << "C: UID FETCH 8 (UID BODY.PEEK[1])" << "S: * 1 FETCH (UID 8 BODY[1] {14}" << "S: caf=C3=A9 ok" << "S: )"
           << "S: $tag OK fetched"
           << "C: UID STORE 8 +FLAGS.SILENT (\\Seen)" << "S: $tag OK stored"
           << "C: UID FETCH 8 (UID)" << "S: * 1 FETCH (UID 8)" << "S: $tag OK found"
           << "C: UID STORE 8 +FLAGS.SILENT (\\Deleted)" << "S: $tag OK stored"
           << "C: UID EXPUNGE 8" << "S: * 1 EXPUNGE" << "S: $tag OK expunged"
           << "C: UID FETCH 8 (UID)" << "S: $tag OK nothing"
           << "C: LOGOUT" << "S: * BYE" << "S: $tag OK bye";
    testsupport::ScriptedImapServer server(script);
    ImapEngine engine(testsupport::scriptedImapProfile(server.port()), 5);
    NoProgress progress;
    ASSERT_TRUE(engine.open(kSecret, progress).ok());
    Result<MessageContent> body = engine.fetchMessage(8, progress);
    ASSERT_TRUE(body.ok()) << body.error().text.toStdString();
    EXPECT_EQ(body.value().noteText, QStringLiteral("café ok\r\n"));
    // The angle brackets around the Message-ID are removed.
    EXPECT_EQ(body.value().messageId, QStringLiteral("m8@x"));
    EXPECT_TRUE(engine.markRead(8, progress).ok());
    EXPECT_TRUE(engine.deleteMessage(8, progress).ok());
    // A message already gone is reported as MessageGone, with no STORE sent.
    EXPECT_EQ(engine.deleteMessage(8, progress).error().number, errc::MessageGone);
    engine.close();
    server.waitFinished(10000);
    EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join(QLatin1Char('\n')).toStdString();
}

TEST(ImapEngineMessages, RefusedCommandsFailTheActionButKeepTheSession)
{
    const struct
    {
        const char *name;
        QStringList exchange;
        // Each action returns Status. The body case turns fetchMessage's Result into one.
        std::function<Status(Engine &, Progress &)> action;
    } cases[] = {
        {"flag refused", {"C: UID STORE", "S: $tag NO read-only mailbox"},
         [](Engine &e, Progress &p) { return e.markRead(8, p); }},
        {"delete refused", {"C: UID FETCH", "S: * 1 FETCH (UID 8)", "S: $tag OK found", "C: UID STORE", "S: $tag NO no"},
         [](Engine &e, Progress &p) { return e.deleteMessage(8, p); }},
        {"body refused", {"C: UID FETCH", "S: $tag BAD parse error"},
         [](Engine &e, Progress &p) -> Status {
             auto r = e.fetchMessage(8, p);
             return r ? Status(Done{}) : Status(r.error());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList script = signOn("* 1 EXISTS\r\n$tag OK selected");
        // The NOOP that downloadNewMail sends must come on the same connection, with no new LOGIN,
        // after the refused command.
        script << c.exchange << "C: NOOP" << "S: $tag OK still here";
        testsupport::ScriptedImapServer server(script);
        ImapEngine engine(testsupport::scriptedImapProfile(server.port()), 5);
        NoProgress progress;
        ASSERT_TRUE(engine.open(kSecret, progress).ok());
        Status failed = c.action(engine, progress);
        ASSERT_FALSE(failed.ok());
        // A NO or BAD answer to a single command counts as NetworkFailure for that action only.
        EXPECT_EQ(failed.error().number, errc::NetworkFailure);
        EXPECT_TRUE(engine.downloadNewMail(progress).ok()) << "the same session goes on";
        server.waitFinished(10000);
        EXPECT_TRUE(server.mismatches().isEmpty()) << server.mismatches().join(QLatin1Char('\n')).toStdString();
    }
}

TEST(ImapEngineMessages, AHostileDeeplyNestedStructureIsRefusedBeforeItIsParsed)
{
    // 100,000 levels of multipart around one text part, in one response line.
    const int levels = 100000;
    QString structure;
    structure.reserve(levels * 10 + 100);
    // All levels-1 " \"mixed\")" closers plus the text part's own close balance the opening
    // parentheses. The response is one well-formed line of very great depth.
    structure += QString(levels, QLatin1Char('('));
    structure += QStringLiteral("\"text\" \"plain\" NIL NIL NIL \"7bit\" 1 1)");
    for (int i = 1; i < levels; ++i)
        structure += QStringLiteral(" \"mixed\")");
    QStringList script = signOn("* 1 EXISTS\r\n$tag OK selected");
    script << "C: UID FETCH" << "S: * 1 FETCH (UID 8 BODYSTRUCTURE " + structure + ")" << "S: $tag OK fetched";
    testsupport::ScriptedImapServer server(script);
    ImapEngine engine(testsupport::scriptedImapProfile(server.port()), 5);
    NoProgress progress;
    ASSERT_TRUE(engine.open(kSecret, progress).ok());
    Result<MessageContent> body = engine.fetchMessage(8, progress);
    ASSERT_FALSE(body.ok());
    // The refusal comes as BadMessage with "nested too deeply" in its text, rather than from
    // parsing the structure.
    EXPECT_EQ(body.error().number, errc::BadMessage);
    EXPECT_TRUE(body.error().text.contains(QLatin1String("nested too deeply"))) << body.error().text.toStdString();
}

TEST(ImapDecoding, NestingCountsOnlyParenthesesOutsideStringsAndLiterals)
{
    const auto deep = [](int n) { return std::string(size_t(n), '('); };
    const struct
    {
        const char *name;
        std::string bytes;
        bool accepted;
    } cases[] = {
        {"real nesting", "* 1 FETCH (BODYSTRUCTURE " + deep(imap::kMaxResponseNesting - 1) + ")\r\n", true},
        {"too deep", "* 1 FETCH " + deep(imap::kMaxResponseNesting + 1), false},
        {"in a quoted string", "* 1 FETCH (X \"" + deep(1000) + "\\\"" + deep(1000) + "\")\r\n", true},
        {"in a literal", "* 1 FETCH (BODY[1] {1000}\r\n" + deep(1000) + ")\r\n", true},
        {"each line counts afresh", deep(200) + "\r\n" + deep(200) + "\r\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        imap::NestingScanner scanner;
        // Fed in small pieces, as a socket delivers them.
        bool ok = true;
        // Feeding 7 bytes at a time splits strings, literals and line ends across calls, so the
        // scanner must keep its state between feeds. The loop stops at the first refusal.
        for (size_t at = 0; at < c.bytes.size() && ok; at += 7)
            ok = scanner.feed(c.bytes.data() + at, std::min<size_t>(7, c.bytes.size() - at));
        EXPECT_EQ(ok, c.accepted);
    }
}
