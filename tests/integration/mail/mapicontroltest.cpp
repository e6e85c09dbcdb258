// The two messaging controls over an IMAP profile, against the real servers: what the
// mail windows do, through the worker thread and the progress window.
#include "mailservers.h"

#include "platform/messaging.h"
#include "platform/messaging/imapengine.h"
#include "platform/messaging/profiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace messaging;
using platform::MapiMessages;
using platform::MapiSession;

namespace {

// Progress sink for the direct ImapEngine calls that check the server after the controls are done.
NoProgress quiet;

// A private settings file and data folder holding one IMAP profile for the user.
struct ControlFixture
{
    // Owns the settings file and data folder that both environment variables point into, so it
    // must outlive every control and engine the test makes.
    QTemporaryDir folder;
    explicit ControlFixture(const mailtest::MailServers &servers, const QString &user)
    {
        // Both variables are set before the ProfileStore is made, so this store and the controls
        // made afterwards use the temporary folder.
        qputenv("CINDERVALE_MESSAGING_CONFIG", QFile::encodeName(folder.filePath(QStringLiteral("profiles.ini"))));
        qputenv("CINDERVALE_MESSAGING_DATA", QFile::encodeName(folder.filePath(QStringLiteral("data"))));
        ProfileStore store;
        // Saves an implicit-TLS IMAP profile for the user. A failed save is only an EXPECT, so the
        // test goes on, and the sign-on below is where it then fails.
        Status saved = store.save(servers.profile(user, Security::Tls));
        EXPECT_TRUE(saved.ok()) << saved.error().text.toStdString();
    }
};

// Runs the action and returns the number of a thrown platform::Error, or 0 when nothing was
// thrown. Exceptions of other types pass through to the test.
int errorNumber(const std::function<void()> &action)
{
    try {
        action();
    } catch (const platform::Error &e) {
        return e.Number();
    }
    return 0;
}

} // namespace

// Seeds twelve messages for carol and checks that a wrong password leaves no session. It then
// reads the list, the recipients, a body and an attachment through MapiMessages, and confirms on a
// separate IMAP connection that reading did not mark message 12 as seen.
TEST(MapiOverImap, SignsOnFetchesAndReadsWithoutChangingFlags)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString carol = QStringLiteral("carol");
    // seedOnce only seeds an empty inbox, so on a rerun the same twelve messages are there and the
    // counts below still hold.
    ASSERT_TRUE(servers->seedOnce(carol, 12));
    ControlFixture fixture(*servers, carol);

    MapiSession session;
    session.setUserName(carol);
    // With the logon dialog off, a wrong password has to come back as an exception, which
    // errorNumber turns into LoginFailure.
    session.setLogonUI(false);
    session.setPassword(QStringLiteral("wrong"));
    EXPECT_EQ(errorNumber([&] { session.setAction(MapiSession::SignOn); }), errc::LoginFailure);
    EXPECT_EQ(session.SessionID(), 0);

    session.setPassword(servers->password(carol));
    session.setAction(MapiSession::SignOn);
    ASSERT_NE(session.SessionID(), 0);
    MapiMessages messages;
    messages.setSessionID(session.SessionID());
    messages.setAction(MapiMessages::Fetch);
    ASSERT_EQ(messages.MsgCount(), 12);

    messages.setMsgIndex(0);
    EXPECT_EQ(messages.MsgSubject(), QStringLiteral("Grüße 1"));
    EXPECT_EQ(messages.MsgOrigDisplayName(), QStringLiteral("Zoë Ångström"));
    // Message 1 is expected read and message 12 unread, as the seeding rules give them.
    EXPECT_TRUE(messages.MsgRead());
    const QDateTime received(QDate(2026, 1, 1), QTime(8, 1), Qt::UTC);
    // The received time is compared as local time in the control's "yyyy/MM/dd hh:mm" form, so the
    // check holds whatever the test machine's time zone.
    EXPECT_EQ(messages.MsgDateReceived(), received.toLocalTime().toString(QStringLiteral("yyyy/MM/dd hh:mm")));

    // The list came without recipients: the first look fetches them, exactly.
    ASSERT_EQ(messages.RecipCount(), 1);
    // The one To recipient is carol herself, the address the seed delivered to.
    EXPECT_EQ(messages.RecipAddress(), servers->address(carol));
    EXPECT_EQ(messages.RecipType(), MapiMessages::ToType);

    messages.setMsgIndex(11); // message 12: unread, one attachment
    EXPECT_FALSE(messages.MsgRead());
    // The control's note text keeps CRLF line ends.
    EXPECT_TRUE(messages.MsgNoteText().startsWith(QStringLiteral("Hello number 12.\r\nLine two.")));
    ASSERT_EQ(messages.AttachmentCount(), 1);
    messages.setAttachmentIndex(0);
    EXPECT_EQ(messages.AttachmentName(), QStringLiteral("report-12.bin"));
    // AttachmentPathName names a file the control wrote out; the test reads it back to check every
    // byte.
    QFile file(messages.AttachmentPathName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 3000);
    // For message 12 the seeded bytes follow (j + 12) % 256, so the failure message gives the
    // first index that is wrong or shifted.
    for (int j = 0; j < bytes.size(); ++j)
        ASSERT_EQ(static_cast<unsigned char>(bytes[j]), (j + 12) % 256) << j;
    // Reading the text and saving the attachment must still leave the message unread.
    EXPECT_FALSE(messages.MsgRead());

    session.setAction(MapiSession::SignOff);
    messages.setSessionID(0);

    // The server still has message 12 unread.
    ImapEngine check(servers->profile(carol, Security::StartTls));
    // A separate STARTTLS connection, apart from the controls' session, reads the flags as the
    // server holds them.
    ASSERT_TRUE(check.open(servers->password(carol), quiet).ok());
    QList<Envelope> rows = check.listInbox(quiet).value();
    ASSERT_EQ(rows.size(), 12);
    EXPECT_TRUE(rows[11].unread);
}

// Deletes the second of frank's six messages. It then composes a message to bob with an attachment
// and waits until it arrives in bob's inbox over IMAP.
TEST(MapiOverImap, DeletesAndSendsWithAnAttachment)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString frank = QStringLiteral("frank"), bob = QStringLiteral("bob");
    ASSERT_TRUE(servers->seedOnce(frank, 6));
    ControlFixture fixture(*servers, frank);

    MapiSession session;
    session.setUserName(frank);
    session.setLogonUI(false);
    session.setPassword(servers->password(frank));
    session.setAction(MapiSession::SignOn);
    MapiMessages messages;
    messages.setSessionID(session.SessionID());
    messages.setAction(MapiMessages::Fetch);
    ASSERT_EQ(messages.MsgCount(), 6);

    messages.setMsgIndex(1);
    messages.setAction(MapiMessages::Delete);
    EXPECT_EQ(messages.MsgCount(), 5);
    // After index 1 is deleted the list shifts up, so index 1 now holds what was the third
    // message.
    messages.setMsgIndex(1);
    EXPECT_EQ(messages.MsgSubject(), QStringLiteral("Message 3"));

    QTemporaryDir attachments;
    const QString path = attachments.filePath(QStringLiteral("notes.txt"));
    // About nine kilobytes with CRLF line ends and UTF-8 text, so the attachment has to be encoded
    // and must come back byte for byte.
    QByteArray content = "line one\r\nline two ü\r\n";
    for (int i = 0; i < 2000; ++i)
        content += QByteArray::number(i) + ' ';
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // The milliseconds make the subject unique, so messages from earlier runs in bob's inbox are
    // not taken for this one.
    const QString subject = QStringLiteral("From the controls %1").arg(QDateTime::currentMSecsSinceEpoch());
    messages.setAction(MapiMessages::Compose);
    // The index is set to the current count, the slot after the last recipient, before that
    // recipient's fields are filled in.
    messages.setRecipIndex(messages.RecipCount());
    messages.setRecipDisplayName(servers->address(bob));
    messages.setRecipType(MapiMessages::ToType);
    messages.setAction(MapiMessages::ResolveName);
    messages.setMsgSubject(subject);
    messages.setMsgNoteText(QStringLiteral("See * attached."));
    messages.setAttachmentIndex(messages.AttachmentCount());
    messages.setAttachmentPathName(path);
    messages.setAttachmentName(QStringLiteral("notes.txt"));
    // Position 4 of "See * attached." is the star; the receiver's text is expected with a space
    // there ("See  attached.").
    messages.setAttachmentPosition(4);
    messages.setAction(MapiMessages::Send);
    // Signs off right after Send. Delivery is then checked in bob's mailbox, not through the
    // control.
    session.setAction(MapiSession::SignOff);

    ImapEngine receiver(servers->profile(bob, Security::Tls));
    ASSERT_TRUE(receiver.open(servers->password(bob), quiet).ok());
    const Envelope *arrived = nullptr;
    QList<Envelope> rows;
    // Polls up to 300 times with 100 ms pauses, about 30 seconds, scanning the whole inbox each
    // time.
    for (int attempt = 0; attempt < 300 && !arrived; ++attempt) {
        rows = receiver.listInbox(quiet).value();
        for (const Envelope &row : rows)
            if (row.subject == subject)
                arrived = &row;
        if (!arrived)
            QThread::msleep(100); // delivery runs through Exim's queue to LMTP
    }
    ASSERT_TRUE(arrived) << "the message did not arrive in 30 s";
    EXPECT_EQ(arrived->from.address, servers->address(frank));
    Result<MessageContent> body = receiver.fetchMessage(arrived->uid, quiet);
    ASSERT_TRUE(body.ok());
    EXPECT_TRUE(body.value().noteText.startsWith(QStringLiteral("See  attached."))) << body.value().noteText.toStdString();
    ASSERT_EQ(body.value().attachments.size(), 1);
    EXPECT_EQ(body.value().attachments[0].name, QStringLiteral("notes.txt"));
    // The attachment must come back as exactly the bytes written to notes.txt.
    EXPECT_EQ(receiver.fetchAttachment(arrived->uid, body.value().attachments[0], quiet).value(), content);
}
