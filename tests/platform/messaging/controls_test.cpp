// The two controls' semantics over the in-memory engine: indexes, appending, each
// action's effect on the compose buffer, errors, and failures that change nothing.
#include "helpers.h"
#include "support/variedinbox.h"

#include "platform/messaging/errors.h"
#include "platform/messaging/profiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <ctime>
#include <tuple>

using fakes::FakeMessage;
using fakes::Op;
using messaging::Recipient;
using messaging::RecipientType;
using platform::MapiMessages;
using msgtest::errorNumberOf;
namespace errc = messaging::errc;

namespace {

// The default local profile's address: what reply-all leaves out.
QString ourAddress() { return messaging::ProfileStore().find(QString())->address; }

// A received message from Ann with a two-line LF body and three recipients: our own address as To,
// Bob as To, and Cat as Cc with no display name. This covers reply-all self removal and the
// display-name fallback.
FakeMessage message(const QString &subject, bool unread = true)
{
    FakeMessage m;
    m.fromName = QStringLiteral("Ann Archer");
    m.fromAddress = QStringLiteral("ann@example.org");
    m.subject = subject;
    m.text = QStringLiteral("line one\nline two");
    m.unread = unread;
    m.recipients = {Recipient{RecipientType::To, QStringLiteral("Me"), ourAddress()},
                    Recipient{RecipientType::To, QStringLiteral("Bob"), QStringLiteral("bob@example.org")},
                    Recipient{RecipientType::Cc, QString(), QStringLiteral("cat@example.org")}};
    return m;
}

// The fixture builds on msgtest::SignedOn, which provides the box, session and messages objects
// and signOn used below. SetUp fills the fake inbox before signing on, so the first Fetch lists
// all three messages.
class Controls : public ::testing::Test, public msgtest::SignedOn
{
protected:
    void SetUp() override
    {
        // "first" is stored as read and the other two as unread. "third" has no sender name and
        // two attachments, one whose name climbs out with parent-directory steps, for the
        // attachment-folder test. The uids of the first two are kept for the delete test.
        first = box.add(message(QStringLiteral("first"), false));
        second = box.add(message(QStringLiteral("second")));
        FakeMessage third = message(QStringLiteral("third"));
        third.fromName.clear();
        third.attachments = {{QStringLiteral("report.txt"), "report body"}, {QStringLiteral("../../etc/x.sh"), "#!"}};
        box.add(third);
        signOn();
        // Every test starts from a fetched list of three received messages.
        messages.setAction(MapiMessages::Fetch);
    }


    // Everything a failed action must leave as it was.
    struct Snapshot
    {
        // Counts and indexes for messages, recipients and attachments, plus the compose buffer's
        // subject and text. Defaulted equality lets one comparison cover them all.
        int count, index, recipCount, recipIndex, attCount, attIndex;
        QString subject, text;
        bool operator==(const Snapshot &) const = default;
    };
    // Records the selected index first, then switches to -1, so that recipient and attachment
    // counts, subject and text are read from the compose buffer. The index is put back before
    // returning, and the recorded value is the caller's selection, not the -1 used for reading.
    Snapshot snapshot()
    {
        const int index = messages.MsgIndex();
        messages.setMsgIndex(-1);
        Snapshot s{messages.MsgCount(), index, messages.RecipCount(), messages.RecipIndex(),
                   messages.AttachmentCount(), messages.AttachmentIndex(), messages.MsgSubject(),
                   messages.MsgNoteText()};
        messages.setMsgIndex(index);
        return s;
    }

    // Selecting the index one past the end appends an empty recipient and selects it, and the name
    // and type are then written into it. This only works while the compose buffer is selected,
    // because received messages refuse writes.
    void addRecipient(const QString &name, int type = MapiMessages::ToType)
    {
        messages.setRecipIndex(messages.RecipCount());
        messages.setRecipDisplayName(name);
        messages.setRecipType(type);
    }

    quint32 first = 0, second = 0;
};

TEST_F(Controls, FetchListsInArrivalOrderWithEnvelopeFields)
{
    ASSERT_EQ(messages.MsgCount(), 3);
    messages.setMsgIndex(0);
    EXPECT_EQ(messages.MsgSubject(), "first");
    // "first" was added as read, so MsgRead reports true without the control writing any flag.
    EXPECT_TRUE(messages.MsgRead());
    EXPECT_EQ(messages.MsgOrigDisplayName(), "Ann Archer");
    EXPECT_EQ(messages.MsgOrigAddress(), "ann@example.org");
    EXPECT_EQ(messages.MsgDateReceived(),
              QDateTime(QDate(1999, 3, 2), QTime(15, 5)).toLocalTime().toString("yyyy/MM/dd hh:mm"));
    // The fake stores LF line ends, but the property gives CR LF.
    EXPECT_EQ(messages.MsgNoteText(), "line one\r\nline two");
    EXPECT_EQ(messages.RecipCount(), 3);
    messages.setRecipIndex(2);
    EXPECT_EQ(messages.RecipDisplayName(), "cat@example.org") << "falls back to the address";
    EXPECT_EQ(messages.RecipType(), MapiMessages::CcType);
    messages.setMsgIndex(2);
    EXPECT_FALSE(messages.MsgRead());
    EXPECT_EQ(messages.MsgOrigDisplayName(), "ann@example.org") << "no display name: the address";
    EXPECT_FALSE(box.readFlagWritten()) << "reading never writes the read flag";
}

TEST_F(Controls, FetchUnreadOnlyKeepsOnlyUnread)
{
    messages.setFetchUnreadOnly(true);
    messages.setAction(MapiMessages::Fetch);
    ASSERT_EQ(messages.MsgCount(), 2);
    messages.setMsgIndex(0);
    EXPECT_EQ(messages.MsgSubject(), "second");
}

// Message indexes run from -1, which is the compose buffer, to MsgCount()-1. Any other value
// raises InvalidIndex and keeps the previous selection, including a value far beyond the count.
// With three recipients, 4 is past even the append slot and -1 is refused. On a message with no
// attachments, index 0 is an append and so a write to a received message, while reading a name
// with nothing selected is InvalidIndex.
TEST_F(Controls, IndexSelectionBounds)
{
    const struct
    {
        int index;
        int error;
    } cases[] = {{-2, errc::InvalidIndex}, {-1, 0}, {0, 0}, {2, 0}, {3, errc::InvalidIndex}, {1 << 30, errc::InvalidIndex}};
    for (const auto &c : cases) {
        messages.setMsgIndex(0);
        // errorNumberOf runs the lambda and yields the number of the error it raised, or 0 for
        // none. The index is reset to 0 before each case so that a refusal shows as no change.
        EXPECT_EQ(errorNumberOf([&] { messages.setMsgIndex(c.index); }), c.error) << c.index;
        EXPECT_EQ(messages.MsgIndex(), c.error ? 0 : c.index) << "a refused index changes nothing";
    }
    messages.setMsgIndex(0);
    EXPECT_EQ(errorNumberOf([&] { messages.setRecipIndex(4); }), errc::InvalidIndex);
    EXPECT_EQ(errorNumberOf([&] { messages.setRecipIndex(-1); }), errc::InvalidIndex);
    EXPECT_EQ(errorNumberOf([&] { messages.setAttachmentIndex(0); }), errc::ReadOnlyMessage)
        << "appending to a received message";
    EXPECT_EQ(errorNumberOf([&] { (void)messages.AttachmentName(); }), errc::InvalidIndex)
        << "no attachment: no read out of bounds";
}

TEST_F(Controls, ReceivedMessagesAreReadOnly)
{
    // Every kind of write on a received message is refused, including appending a recipient and
    // the two recipient-editing actions. The subject and recipient count stay as fetched.
    messages.setMsgIndex(1);
    const std::function<void()> writes[] = {
        [&] { messages.setMsgSubject("x"); },
        [&] { messages.setMsgNoteText("x"); },
        [&] { messages.setMsgReceiptRequested(true); },
        [&] { messages.setRecipIndex(messages.RecipCount()); },
        [&] { messages.setRecipDisplayName("x"); },
        [&] { messages.setRecipType(2); },
        [&] { messages.setAction(MapiMessages::ResolveName); },
        [&] { messages.setAction(MapiMessages::DeleteRecipient); },
    };
    for (const auto &write : writes)
        EXPECT_EQ(errorNumberOf(write), errc::ReadOnlyMessage);
    EXPECT_EQ(messages.MsgSubject(), "second");
    EXPECT_EQ(messages.RecipCount(), 3);
}

TEST_F(Controls, AppendingRecipientsAndAttachmentsToTheComposeBuffer)
{
    // Compose selects the buffer at index -1. Each append selects the new blank entry and grows
    // the count by one, so the loop can check both against i. Attachments append the same way,
    // default to the DataFile type, and index 3 with a count of 2 is refused. Attachment paths are
    // not checked while composing.
    messages.setAction(MapiMessages::Compose);
    EXPECT_EQ(messages.MsgIndex(), -1);
    for (int i = 0; i < 3; ++i) {
        messages.setRecipIndex(messages.RecipCount());
        EXPECT_EQ(messages.RecipIndex(), i);
        EXPECT_EQ(messages.RecipCount(), i + 1);
        EXPECT_EQ(messages.RecipDisplayName(), "") << "a new recipient is empty";
        messages.setRecipDisplayName(QStringLiteral("r%1").arg(i));
        messages.setRecipType(i == 2 ? 2 : 1);
    }
    messages.setRecipIndex(1);
    EXPECT_EQ(messages.RecipDisplayName(), "r1");
    for (int i = 0; i < 2; ++i) {
        messages.setAttachmentIndex(messages.AttachmentCount());
        messages.setAttachmentName(QStringLiteral("f%1.txt").arg(i));
        messages.setAttachmentPathName(QStringLiteral("/nowhere/f%1.txt").arg(i));
        messages.setAttachmentPosition(i);
    }
    EXPECT_EQ(messages.AttachmentCount(), 2);
    messages.setAttachmentIndex(0);
    EXPECT_EQ(messages.AttachmentName(), "f0.txt");
    EXPECT_EQ(messages.AttachmentPosition(), 0);
    EXPECT_EQ(messages.AttachmentType(), MapiMessages::DataFile);
    EXPECT_EQ(errorNumberOf([&] { messages.setAttachmentIndex(3); }), errc::InvalidIndex);
}

TEST_F(Controls, DeleteRecipientKeepsAValidIndexAndEmptiesTheList)
{
    // Deleting the last recipient moves the selection to the new last one. Deleting index 0 keeps
    // index 0, which now names the former second entry. The guard caps the loop so a list that
    // never empties fails instead of spinning, and deleting from an empty list is InvalidIndex.
    messages.setAction(MapiMessages::Compose);
    for (const char *n : {"a", "b", "c"})
        addRecipient(QString::fromLatin1(n));
    messages.setRecipIndex(2);
    messages.setAction(MapiMessages::DeleteRecipient);
    EXPECT_EQ(messages.RecipCount(), 2);
    EXPECT_EQ(messages.RecipIndex(), 1) << "the last was removed: the previous one";
    messages.setRecipIndex(0);
    messages.setAction(MapiMessages::DeleteRecipient);
    EXPECT_EQ(messages.RecipDisplayName(), "b");
    int guard = 0;
    while (messages.RecipCount() != 0 && ++guard < 10)
        messages.setAction(MapiMessages::DeleteRecipient);
    EXPECT_EQ(messages.RecipCount(), 0);
    EXPECT_EQ(errorNumberOf([&] { messages.setAction(MapiMessages::DeleteRecipient); }), errc::InvalidIndex);
}

TEST_F(Controls, ReplyReplyAllAndForwardFillTheComposeBuffer)
{
    struct Case
    {
        int action;
        const char *subject;
        QStringList to;
        QStringList cc;
        int attachments;
    };
    const Case cases[] = {
        {MapiMessages::Reply, "RE: third", {"ann@example.org"}, {}, 0},
        {MapiMessages::ReplyAll, "RE: third", {"ann@example.org", "bob@example.org"}, {"cat@example.org"}, 0},
        {MapiMessages::Forward, "FW: third", {}, {}, 2},
    };
    // Each answer action starts from "third" and leaves the control on the compose buffer at -1,
    // so the index is set back to 2 on every pass. Reply addresses the sender. ReplyAll adds the
    // other recipients without our address and keeps Cc as Cc. Forward copies both attachments
    // with positions 0 and 1.
    for (const Case &c : cases) {
        messages.setMsgIndex(2);
        messages.setAction(c.action);
        EXPECT_EQ(messages.MsgIndex(), -1);
        EXPECT_EQ(messages.MsgSubject(), c.subject);
        QStringList to, cc;
        for (int i = 0; i < messages.RecipCount(); ++i) {
            messages.setRecipIndex(i);
            (messages.RecipType() == MapiMessages::CcType ? cc : to) << messages.RecipAddress();
        }
        EXPECT_EQ(to, c.to) << c.action;
        EXPECT_EQ(cc, c.cc) << c.action;
        EXPECT_FALSE(to.contains(ourAddress())) << "never ourselves";
        ASSERT_EQ(messages.AttachmentCount(), c.attachments);
        for (int i = 0; i < c.attachments; ++i) {
            messages.setAttachmentIndex(i);
            EXPECT_EQ(messages.AttachmentPosition(), i);
        }
    }
    // An existing prefix is not doubled.
    box.add(message(QStringLiteral("Re: already")));
    // Fetching again brings the newly added fourth message into the list at index 3. Its "Re: "
    // prefix, in a different letter case, must survive unchanged.
    messages.setAction(MapiMessages::Fetch);
    messages.setMsgIndex(3);
    messages.setAction(MapiMessages::Reply);
    EXPECT_EQ(messages.MsgSubject(), "Re: already");
}

TEST_F(Controls, AnswerActionsNeedAReceivedMessage)
{
    // On the compose buffer, the three answer actions and Delete fail as InvalidAction, and the
    // other listed numbers are rejected the same way.
    messages.setAction(MapiMessages::Compose);
    for (int action : {MapiMessages::Reply, MapiMessages::ReplyAll, MapiMessages::Forward, MapiMessages::Delete})
        EXPECT_EQ(errorNumberOf([&] { messages.setAction(action); }), errc::InvalidAction) << action;
    for (int action : {4, 5, 12, 15, -1})
        EXPECT_EQ(errorNumberOf([&] { messages.setAction(action); }), errc::InvalidAction) << action;
}

TEST_F(Controls, DeleteMovesLaterMessagesDownAndKeepsTheComposeBuffer)
{
    // Deleting index 1 removes uid second in the engine. The later message moves down into index
    // 1, so the index stays and now shows "third". Deleting the last message selects the previous
    // one, and deleting the only remaining one leaves -1. The compose buffer's "draft" survives
    // all three deletes.
    messages.setAction(MapiMessages::Compose);
    messages.setMsgSubject("draft");
    messages.setMsgIndex(1);
    messages.setAction(MapiMessages::Delete);
    EXPECT_EQ(box.deletedUids(), QList<quint32>{second});
    EXPECT_EQ(messages.MsgCount(), 2);
    EXPECT_EQ(messages.MsgIndex(), 1);
    EXPECT_EQ(messages.MsgSubject(), "third");
    messages.setAction(MapiMessages::Delete);
    EXPECT_EQ(messages.MsgIndex(), 0) << "the last was deleted";
    messages.setAction(MapiMessages::Delete);
    EXPECT_EQ(messages.MsgIndex(), -1);
    EXPECT_EQ(messages.MsgSubject(), "draft");
}

TEST_F(Controls, FailedActionsLeaveEverythingAsItWas)
{
    // Each engine failure injected through failNext comes back as that error and leaves the
    // snapshot unchanged. Forward is failed at two different steps, reading the message and
    // reading an attachment, and neither may leave a half-filled compose buffer.
    messages.setAction(MapiMessages::Compose);
    messages.setMsgSubject("draft");
    messages.setMsgNoteText("body");
    addRecipient("nobody in the book");
    messages.setMsgIndex(2);
    const Snapshot before = snapshot();
    const struct
    {
        Op op;
        int action;
    } cases[] = {
        {Op::List, MapiMessages::Fetch},
        {Op::Delete, MapiMessages::Delete},
        {Op::Fetch, MapiMessages::Forward},
        {Op::FetchAttachment, MapiMessages::Forward},
    };
    for (const auto &c : cases) {
        box.failNext(c.op, errc::NetworkFailure, "link down");
        EXPECT_EQ(errorNumberOf([&] { messages.setAction(c.action); }), errc::NetworkFailure) << c.action;
        EXPECT_EQ(snapshot(), before) << c.action;
    }
    // Send: an unknown name stops it before the engine; a failing engine changes nothing.
    messages.setMsgIndex(-1);
    // "nobody in the book" fails to resolve during Send before the engine is called. Once the
    // recipient has an address, a refused send keeps the draft and records nothing as sent.
    EXPECT_EQ(errorNumberOf([&] { messages.setAction(MapiMessages::Send); }), errc::UnknownRecipient);
    messages.setRecipAddress("x@example.org");
    box.failNext(Op::Send, errc::SendFailure, "refused");
    EXPECT_EQ(errorNumberOf([&] { messages.setAction(MapiMessages::Send); }), errc::SendFailure);
    EXPECT_EQ(messages.MsgSubject(), "draft");
    EXPECT_TRUE(box.sent().isEmpty());
}

TEST_F(Controls, SendRemovesOnlyStarPlaceholdersAndResolvesNames)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("attached bytes");
    f.close();

    messages.setAction(MapiMessages::Compose);
    messages.setMsgSubject("hello");
    // In "**Body text", position 0 holds a star and position 7 holds "t". Only the first star
    // goes, and the text sent is "*Body text". Resolving a recipient whose name is our address
    // gives that address back, and the sent record carries the file's bytes for each attachment.
    messages.setMsgNoteText("**Body text");
    addRecipient(ourAddress());
    messages.setAction(MapiMessages::ResolveName);
    EXPECT_EQ(messages.RecipAddress(), ourAddress());
    addRecipient("dan@example.org", MapiMessages::CcType);
    for (int i = 0; i < 2; ++i) {
        messages.setAttachmentIndex(messages.AttachmentCount());
        messages.setAttachmentName(QStringLiteral("a%1.txt").arg(i));
        messages.setAttachmentPathName(file);
        messages.setAttachmentPosition(i == 0 ? 0 : 7); // the second points at "t", not a "*"
    }
    messages.setMsgReceiptRequested(true);
    messages.setAction(MapiMessages::Send);
    ASSERT_EQ(box.sent().size(), 1);
    const auto sent = box.sent().first();
    EXPECT_EQ(sent.text, "*Body text");
    EXPECT_EQ(sent.subject, "hello");
    EXPECT_TRUE(sent.receiptRequested);
    ASSERT_EQ(sent.recipients.size(), 2);
    EXPECT_EQ(sent.recipients[1].address, "dan@example.org");
    EXPECT_EQ(sent.recipients[1].type, RecipientType::Cc);
    ASSERT_EQ(sent.attachments.size(), 2);
    EXPECT_EQ(sent.attachments[0].content, "attached bytes");

    // A missing file fails before anything is sent.
    messages.setAttachmentIndex(1);
    // Repointing the second attachment at a missing file makes Send fail with AttachmentNotFound
    // and leaves one message sent.
    messages.setAttachmentPathName(dir.filePath("gone.txt"));
    EXPECT_EQ(errorNumberOf([&] { messages.setAction(MapiMessages::Send); }), errc::AttachmentNotFound);
    EXPECT_EQ(box.sent().size(), 1);
}

TEST_F(Controls, ResolveRulesAndRefusedText)
{
    // Each case appends a fresh recipient and resolves it. Empty or blank names and names not in
    // the book are UnknownRecipient, while a bare address or "Name <address>" resolves. After
    // that, every text setter refuses CR LF, a tab or a control character as InvalidText and
    // stores nothing, so recipient 0 keeps its empty name.
    messages.setAction(MapiMessages::Compose);
    const struct
    {
        QString name;
        int error;
    } cases[] = {
        {"", errc::UnknownRecipient},
        {"   ", errc::UnknownRecipient},
        {"zz-nobody", errc::UnknownRecipient},
        {"pat@example.org", 0},
        {"Pat <pat@example.org>", 0},
    };
    for (const auto &c : cases) {
        addRecipient(c.name);
        EXPECT_EQ(errorNumberOf([&] { messages.setAction(MapiMessages::ResolveName); }), c.error) << c.name.toStdString();
    }
    messages.setRecipIndex(0);
    for (const QString &bad : {QStringLiteral("a\r\nBcc: x@y"), QStringLiteral("tab\there"), QStringLiteral("nul\x01")}) {
        EXPECT_EQ(errorNumberOf([&] { messages.setRecipDisplayName(bad); }), errc::InvalidText);
        EXPECT_EQ(errorNumberOf([&] { messages.setRecipAddress(bad); }), errc::InvalidText);
        EXPECT_EQ(errorNumberOf([&] { messages.setMsgSubject(bad); }), errc::InvalidText);
        EXPECT_EQ(errorNumberOf([&] { messages.setAttachmentIndex(messages.AttachmentCount()); messages.setAttachmentName(bad); }),
                  errc::InvalidText);
    }
    EXPECT_EQ(messages.RecipDisplayName(), "") << "refused text is not kept";
}

TEST_F(Controls, EveryActionFailsWhenSignedOff)
{
    // With session id 0, the list reads as empty and each listed action number fails as
    // NotSignedOn before any other check. Then the control gets the real id, the session signs
    // off, and its id drops to 0. The control still holds the old id and is refused as well.
    messages.setSessionID(0);
    EXPECT_EQ(messages.MsgCount(), 0);
    for (int action : {1, 2, 3, 6, 7, 8, 9, 10, 11, 13, 14, 99})
        EXPECT_EQ(errorNumberOf([&] { messages.setAction(action); }), errc::NotSignedOn) << action;

    // A stale id after sign-off is not signed on either.
    messages.setSessionID(session.SessionID());
    session.setAction(platform::MapiSession::SignOff);
    EXPECT_EQ(session.SessionID(), 0);
    EXPECT_EQ(errorNumberOf([&] { messages.setAction(MapiMessages::Fetch); }), errc::NotSignedOn);
}

TEST_F(Controls, ReceivedAttachmentsGoToAPrivateFolderUnderSafeNames)
{
    // AttachmentPathName writes the attachment to disk and returns its path. A second read gives
    // the same path. The name with parent-directory steps lands inside the same folder under a
    // name not starting with a dot, while AttachmentName still gives it as sent. The folder grants
    // only the owner read, write and execute, and sign-off deletes it.
    messages.setMsgIndex(2);
    ASSERT_EQ(messages.AttachmentCount(), 2);
    messages.setAttachmentIndex(1);
    EXPECT_EQ(messages.AttachmentName(), "../../etc/x.sh") << "the name as sent, for display";
    const QString hostile = messages.AttachmentPathName();
    messages.setAttachmentIndex(0);
    const QString path = messages.AttachmentPathName();
    EXPECT_EQ(messages.AttachmentPathName(), path) << "written once";
    const QFileInfo folder(QFileInfo(path).absolutePath());
    EXPECT_EQ(QFileInfo(hostile).absolutePath(), folder.absoluteFilePath()) << "never outside the folder";
    EXPECT_FALSE(QFileInfo(hostile).fileName().startsWith('.'));
    EXPECT_EQ(folder.permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                                  | QFile::WriteUser | QFile::ExeUser);
    EXPECT_FALSE(folder.absoluteFilePath().contains('.')) << "the first dot of the path starts the extension";
    EXPECT_EQ(QFileInfo(path).fileName(), "report.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "report body");
    f.close();

    session.setAction(platform::MapiSession::SignOff);
    EXPECT_FALSE(QFileInfo::exists(folder.absoluteFilePath())) << "removed at sign-off";
}

TEST_F(Controls, SharedSessionWhenNewSessionIsOff)
{
    platform::MapiSession other;
    other.setAction(platform::MapiSession::SignOn);
    // With NewSession off, a second sign-on gets the fixture session's id, and that second
    // sign-off leaves the first holder signed on. With NewSession on, a distinct id is issued.
    EXPECT_EQ(other.SessionID(), session.SessionID());
    other.setAction(platform::MapiSession::SignOff);
    EXPECT_NO_THROW(messages.setAction(MapiMessages::Fetch)) << "the first holder is still signed on";

    platform::MapiSession separate;
    separate.setNewSession(true);
    separate.setAction(platform::MapiSession::SignOn);
    EXPECT_NE(separate.SessionID(), session.SessionID());
}

TEST_F(Controls, DestroyingASignedOnSessionSignsOffQuietly)
{
    // Destroying a signed-on session object closes the engine exactly once, removes its attachment
    // folder and makes its id unusable. The fixture's separate session keeps working.
    // AttachmentPathName is read first so the folder exists and can be seen to go.
    auto own = std::make_unique<platform::MapiSession>();
    own->setNewSession(true);
    own->setAction(platform::MapiSession::SignOn);
    MapiMessages mine;
    mine.setSessionID(own->SessionID());
    mine.setAction(MapiMessages::Fetch);
    mine.setMsgIndex(2);
    const QString folder = QFileInfo(mine.AttachmentPathName()).absolutePath();
    ASSERT_TRUE(QFileInfo::exists(folder));
    const int closesBefore = box.calls(Op::Close);
    own.reset();
    EXPECT_EQ(box.calls(Op::Close), closesBefore + 1);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(errorNumberOf([&] { mine.setAction(MapiMessages::Fetch); }), errc::NotSignedOn);
    EXPECT_NO_THROW(messages.setAction(MapiMessages::Fetch)) << "another session is untouched";
}

TEST_F(Controls, ProgressWindowAppearsLateBlocksInputAndCancels)
{
    // The fake holds the list operation, so Fetch waits and the progress window shows during the
    // wait. A click on another window is swallowed, and Cancel ends the action with UserCancel.
    // The previous list, the index and the compose buffer's "kept" remain, and input works again
    // once the engine is released.
    messages.setAction(MapiMessages::Compose);
    messages.setMsgSubject("kept");
    messages.setMsgIndex(1);

    QWidget other;
    other.setObjectName("otherWindow");
    auto *button = new QPushButton("press", &other);
    other.show();
    QSignalSpy pressed(button, &QPushButton::clicked);

    box.hold(Op::List);
    bool sawWindow = false;
    msgtest::whenVisible("messagingProgress", [&](QWidget *w) {
        sawWindow = true;
        QTest::mouseClick(button, Qt::LeftButton); // refused while the action runs
        QTest::mouseClick(w->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    });
    // The handler given to whenVisible clicks both buttons while setAction is still blocked inside
    // Fetch.
    EXPECT_EQ(errorNumberOf([&] { messages.setAction(MapiMessages::Fetch); }), errc::UserCancel);
    EXPECT_TRUE(sawWindow);
    EXPECT_EQ(pressed.count(), 0);
    EXPECT_EQ(messages.MsgCount(), 3);
    EXPECT_EQ(messages.MsgIndex(), 1);
    box.release();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(pressed.count(), 1) << "input returns after the action";
    messages.setMsgIndex(-1);
    EXPECT_EQ(messages.MsgSubject(), "kept");
}

TEST(Session, PasswordRulesAndLogonDialog)
{
    // Without the logon dialog, a missing or wrong password gives LoginFailure and leaves the id
    // at 0, and an unknown profile name gives ProfileNotFound. "work" finds the profile saved as
    // "Work", so the name lookup ignores case.
    fakes::FakeMailbox box;
    // An IMAP profile needs a password.
    messaging::Profile p;
    p.name = "Work";
    p.kind = messaging::Profile::Kind::Imap;
    p.address = "me@example.org";
    p.user = "me";
    p.imap = {"127.0.0.1", 993, messaging::Security::Tls};
    ASSERT_TRUE(messaging::ProfileStore().save(p));

    platform::MapiSession session;
    session.setUserName("work");
    session.setLogonUI(false);
    EXPECT_EQ(errorNumberOf([&] { session.setAction(1); }), errc::LoginFailure);
    session.setPassword("wrong");
    EXPECT_EQ(errorNumberOf([&] { session.setAction(1); }), errc::LoginFailure);
    EXPECT_EQ(session.SessionID(), 0);
    session.setUserName("no such profile");
    EXPECT_EQ(errorNumberOf([&] { session.setAction(1); }), errc::ProfileNotFound);

    // With LogonUI the dialog asks; Cancel is 32001, a typed password signs on.
    session.setUserName("Work");
    session.setPassword("");
    session.setLogonUI(true);
    // The dialog is found by its object name and driven from the handler: first cancelled, then
    // given a password and confirmed.
    msgtest::whenVisible("messagingLogon", [](QWidget *w) {
        QTest::mouseClick(w->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
    });
    EXPECT_EQ(errorNumberOf([&] { session.setAction(1); }), errc::UserCancel);
    msgtest::whenVisible("messagingLogon", [](QWidget *w) {
        QTest::keyClicks(w->findChild<QLineEdit *>("passwordEdit"), "secret");
        QTest::mouseClick(w->findChild<QPushButton *>("okButton"), Qt::LeftButton);
    });
    // Signs on with the password typed into the dialog while the control's own password is empty.
    session.setAction(1);
    EXPECT_NE(session.SessionID(), 0);
    EXPECT_TRUE(session.Password().isEmpty()) << "the typed password is not kept in the control";
}

} // namespace

namespace {

TEST_F(Controls, SignOffDuringAWaitDoesNotUseTheOldList)
{
    // Timers keep running while the service waits; one of them signs the control off.
    messages.setMsgIndex(2);
    // MsgNoteText for index 2 needs the held engine fetch, so it waits. The timer signs the
    // control off and then releases the engine. When the read returns it must report NotSignedOn
    // and drop the list, leaving count 0 and index -1, instead of using the list fetched before.
    box.hold(Op::Fetch);
    QTimer::singleShot(50, &messages, [&] {
        messages.setSessionID(0);
        box.release();
    });
    EXPECT_EQ(errorNumberOf([&] { (void)messages.MsgNoteText(); }), errc::NotSignedOn);
    EXPECT_EQ(messages.MsgCount(), 0);
    EXPECT_EQ(messages.MsgIndex(), -1);
}

} // namespace

namespace {

// Receive dates in zones that change their offset: each text is the local time of its
// own instant, whatever the order of the messages and wherever a transition falls.
TEST(ReceiveDates, LocalTimeAcrossOffsetChanges)
{
    // Whether TZ was set at all, and its value, are both kept so the process environment can be
    // restored exactly. tzset makes the C library pick up each change.
    const QByteArray savedTz = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    const struct
    {
        const char *zone;
        QDateTime utc; // a transition instant
    } cases[] = {
        {"Europe/Berlin", QDateTime(QDate(2024, 3, 31), QTime(1, 0), Qt::UTC)},
        {"Europe/Berlin", QDateTime(QDate(2024, 10, 27), QTime(1, 0), Qt::UTC)},
        {"Europe/Berlin", QDateTime(QDate(2101, 3, 27), QTime(1, 0), Qt::UTC)}, // by the zone's rule
        {"Australia/Lord_Howe", QDateTime(QDate(2024, 4, 6), QTime(15, 0), Qt::UTC)}, // half an hour
        {"Asia/Kathmandu", QDateTime(QDate(1986, 1, 1), QTime(0, 0), Qt::UTC)}, // +5:30 to +5:45
        {"Etc/GMT+5", QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)},
    };
    // Each zone gets its own fixture and inbox, built after TZ and tzset take effect.
    for (const auto &c : cases) {
        qputenv("TZ", c.zone);
        tzset();
        msgtest::SignedOn s;
        // Around the change, then far off and back, so a remembered offset is tested.
        const qint64 steps[] = {-61, -1, 0, 1, 59, 3600 * 24 * 200, -1, 1, -3600 * 24 * 400, 0};
        QList<QDateTime> received;
        for (qint64 secs : steps) {
            fakes::FakeMessage m;
            m.fromAddress = QStringLiteral("ann@example.org");
            m.received = c.utc.addSecs(secs);
            received.append(m.received);
            s.box.add(m);
        }
        s.signOn();
        s.messages.setAction(MapiMessages::Fetch);
        // Ten messages go in, one per step, and all must be listed in the order they were added.
        ASSERT_EQ(s.messages.MsgCount(), received.size());
        // The list's read of all rows first, so that no text is written before it.
        const QList<platform::MessageListRow> rows = s.messages.messageListRows();
        for (int i = 0; i < received.size(); ++i) {
            s.messages.setMsgIndex(i);
            // The expected text is Qt's own local-time conversion of each instant, so values on
            // either side of a transition show the offset the zone gives them. The row's date,
            // rebuilt as a plain date and time, must read as the same text.
            const QString local = received.at(i).toLocalTime().toString("yyyy/MM/dd hh:mm");
            EXPECT_EQ(s.messages.MsgDateReceived(), local)
                << c.zone << " " << qPrintable(received.at(i).toString(Qt::ISODate));
            const QDateTime fromRow(rows.at(i).received.date(), rows.at(i).received.time());
            EXPECT_EQ(fromRow.toString("yyyy/MM/dd hh:mm"), local)
                << c.zone << " " << qPrintable(received.at(i).toString(Qt::ISODate));
        }
    }
    // Restores TZ, or removes it when it was unset before, so later tests see the original zone.
    if (hadTz)
        qputenv("TZ", savedTz);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace

// The message list's one read of the inbox gives for every row exactly what that row's
// properties give, with the date as the value its text reads back to; MsgIndex stays.
TEST(ListRows, EqualWhatEachMessagesPropertiesGive)
{
    // Runs once over all messages and once over unread only, each time with a fresh fixture. The
    // varied inbox yields nine rows, five of them unread, and reading the rows must not move
    // MsgIndex from 2.
    for (const bool unreadOnly : {false, true}) {
        SCOPED_TRACE(unreadOnly ? "unread only" : "all");
        msgtest::SignedOn s;
        for (const FakeMessage &m : fakes::variedInbox())
            s.box.add(m);
        s.signOn();
        MapiMessages &m = s.messages;
        m.setFetchUnreadOnly(unreadOnly);
        m.setAction(MapiMessages::Fetch);
        m.setMsgIndex(2);
        const QList<platform::MessageListRow> rows = m.messageListRows();
        EXPECT_EQ(m.MsgIndex(), 2);
        ASSERT_EQ(rows.size(), unreadOnly ? 5 : 9);
        ASSERT_EQ(rows.size(), m.MsgCount());
        // Each row is checked against that message's own properties. The date is compared by
        // parsing the property's text back into fields. Where parsing fails, the row must carry
        // that same text instead.
        for (int i = 0; i < m.MsgCount(); ++i) {
            m.setMsgIndex(i);
            const platform::MessageListRow &r = rows.at(i);
            EXPECT_EQ(r.read, m.MsgRead()) << i;
            EXPECT_EQ(r.sender, m.MsgOrigDisplayName()) << i;
            EXPECT_EQ(r.subject, m.MsgSubject()) << i;
            const QString text = m.MsgDateReceived();
            const messaging::ReceivedDate back = messaging::parseReceivedDate(text);
            ASSERT_EQ(r.received.isValid(), back.isValid()) << text.toStdString();
            if (back.isValid()) {
                EXPECT_EQ(std::tuple(r.received.year, r.received.month, r.received.day, r.received.hours,
                                     r.received.minutes, r.received.secs),
                          std::tuple(back.year, back.month, back.day, back.hours, back.minutes, back.secs))
                    << text.toStdString();
            } else {
                EXPECT_EQ(r.receivedText, text) << i;
            }
        }
        // Rows 3, 6 and 7 of the full list carry the edge cases: a sender without a display name,
        // a message without a date, and a five-digit year.
        if (!unreadOnly) {
            EXPECT_EQ(rows.at(3).sender, "only.the.address@example.org") << "no display name: the address";
            EXPECT_EQ(rows.at(6).receivedText, "") << "no date";
            EXPECT_TRUE(rows.at(7).receivedText.startsWith("12000/")) << "a year the layout cannot hold";
        }
    }
}
