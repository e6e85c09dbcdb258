// The local store engine through the real controls, on SQLite files in a temporary
// folder: sign-on, welcome, fetch, read, delete, local delivery, replies.
#include "helpers.h"

#include "platform/messaging/localstore.h"
#include "platform/messaging/mime.h"
#include "platform/messaging/profiles.h"
#include "platform/messaging/sqlite.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using messaging::Profile;
using platform::MapiMessages;
using platform::MapiSession;
using msgtest::errorNumberOf;
namespace errc = messaging::errc;

namespace {

// Each test gets its own temporary folder, pointed to by the two environment variables, and starts
// with two saved local profiles, Alice and Bob.
class LocalStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both variables are set before any ProfileStore is built here, so profiles and message
        // stores are written inside dir.
        qputenv("CINDERVALE_MESSAGING_CONFIG", dir.filePath("profiles.ini").toUtf8());
        qputenv("CINDERVALE_MESSAGING_DATA", dir.filePath("data").toUtf8());
        messaging::ProfileStore store;
        ASSERT_TRUE(store.save(local("Alice", "alice@localhost")));
        ASSERT_TRUE(store.save(local("Bob", "bob@localhost")));
    }
    // The variables are cleared so that nothing run later points at a folder that is deleted along
    // with this fixture.
    void TearDown() override
    {
        qunsetenv("CINDERVALE_MESSAGING_CONFIG");
        qunsetenv("CINDERVALE_MESSAGING_DATA");
    }

    // Only name, display name and address are set. The display name, for example "Alice Example",
    // is the sender name the other profile sees.
    static Profile local(const QString &name, const QString &address)
    {
        Profile p;
        p.name = name;
        p.displayName = name + " Example";
        p.address = address;
        return p;
    }

    // The order matters. The session signs on first, the messages control then takes its
    // SessionID, and Fetch loads the list that MsgCount and the Msg properties read.
    void signOn(MapiSession &s, MapiMessages &m, const QString &profile)
    {
        s.setUserName(profile);
        s.setNewSession(true);
        s.setAction(MapiSession::SignOn);
        m.setSessionID(s.SessionID());
        m.setAction(MapiMessages::Fetch);
    }

    // Compose starts a new message. The first To recipient at index 0 is given by display name,
    // which the tests fill with either a profile's display name or an address.
    void compose(MapiMessages &m, const QString &to, const QString &subject, const QString &text)
    {
        m.setAction(MapiMessages::Compose);
        m.setMsgSubject(subject);
        m.setMsgNoteText(text);
        m.setRecipIndex(0);
        m.setRecipDisplayName(to);
        m.setRecipType(MapiMessages::ToType);
    }

    QTemporaryDir dir;
};

// Removing profiles.ini makes ProfileStore create a single default profile that needs no password,
// and the file it writes contains no "password" text. Signing on with an empty user name and no
// logon UI uses that profile.
TEST_F(LocalStore, FreshUserHasADefaultProfileAndAWelcome)
{
    QFile::remove(dir.filePath("profiles.ini"));
    const auto profiles = messaging::ProfileStore().profiles();
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_FALSE(profiles.first().needsPassword());
    QFile ini(dir.filePath("profiles.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().toLower().contains("password"));

    MapiSession s;
    MapiMessages m;
    s.setLogonUI(false);
    signOn(s, m, QString());
    ASSERT_EQ(m.MsgCount(), 1);
    m.setMsgIndex(0);
    EXPECT_EQ(m.MsgSubject(), "Welcome to Cindervale Messaging");
    EXPECT_FALSE(m.MsgRead());
    EXPECT_TRUE(m.MsgNoteText().contains("\r\n"));

    // A second sign-on finds no second welcome.
    s.setAction(MapiSession::SignOff);
    signOn(s, m, QString());
    EXPECT_EQ(m.MsgCount(), 1);
}

TEST_F(LocalStore, SendBetweenLocalProfilesWithAttachmentsAndAnswer)
{
    QTemporaryDir files;
    QFile f(files.filePath("plan.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The explicit length of 11 keeps the embedded NUL byte and the bytes after it.
    f.write(QByteArray("binary\0data", 11));
    f.close();

    MapiSession aliceSession, bobSession;
    MapiMessages alice, bob;
    signOn(aliceSession, alice, "Alice");
    signOn(bobSession, bob, "Bob");
    // Each new store starts with exactly one message, the welcome.
    ASSERT_EQ(bob.MsgCount(), 1); // the welcome

    compose(alice, "Bob Example", "Plans", "*See the plan.");
    alice.setRecipIndex(1);
    alice.setRecipDisplayName("carol@localhost.invalid");
    alice.setRecipType(MapiMessages::CcType);
    alice.setRecipIndex(1);
    alice.setAction(MapiMessages::DeleteRecipient); // only local recipients this time
    alice.setAttachmentIndex(0);
    alice.setAttachmentName("plan.txt");
    alice.setAttachmentPathName(files.filePath("plan.txt"));
    alice.setAttachmentPosition(0);
    // The receipt request must arrive on Bob's copy.
    alice.setMsgReceiptRequested(true);
    alice.setAction(MapiMessages::Send);

    bob.setAction(MapiMessages::Fetch);
    // Bob's count rises to 2 only because of the new Fetch.
    ASSERT_EQ(bob.MsgCount(), 2);
    bob.setMsgIndex(1);
    EXPECT_EQ(bob.MsgSubject(), "Plans");
    EXPECT_EQ(bob.MsgOrigDisplayName(), "Alice Example");
    EXPECT_EQ(bob.MsgOrigAddress(), "alice@localhost");
    EXPECT_EQ(bob.MsgNoteText(), "See the plan.");
    EXPECT_TRUE(bob.MsgReceiptRequested());
    EXPECT_FALSE(bob.MsgRead());
    ASSERT_EQ(bob.AttachmentCount(), 1);
    bob.setAttachmentIndex(0);
    EXPECT_EQ(bob.AttachmentName(), "plan.txt");
    QFile got(bob.AttachmentPathName());
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), QByteArray("binary\0data", 11));
    // Only Bob remains as a recipient, since the Cc at index 1 was deleted before sending.
    EXPECT_EQ(bob.RecipCount(), 1);
    EXPECT_EQ(bob.RecipAddress(), "bob@localhost");

    // Reading did not mark it read: a fresh fetch still shows it unread.
    bob.setAction(MapiMessages::Fetch);
    bob.setMsgIndex(1);
    EXPECT_FALSE(bob.MsgRead());

    // Bob answers; Alice receives "RE: Plans" addressed from Bob.
    bob.setAction(MapiMessages::Reply);
    EXPECT_EQ(bob.MsgSubject(), "RE: Plans");
    EXPECT_EQ(bob.RecipAddress(), "alice@localhost");
    bob.setMsgNoteText("Fine.");
    bob.setAction(MapiMessages::Send);
    alice.setAction(MapiMessages::Fetch);
    // The newest delivered message is at the last index.
    alice.setMsgIndex(alice.MsgCount() - 1);
    EXPECT_EQ(alice.MsgSubject(), "RE: Plans");
    EXPECT_EQ(alice.MsgOrigAddress(), "bob@localhost");

    // Forward carries the attachment to Alice.
    bob.setMsgIndex(1);
    bob.setAction(MapiMessages::Forward);
    EXPECT_EQ(bob.MsgSubject(), "FW: Plans");
    EXPECT_EQ(bob.RecipCount(), 0);
    bob.setRecipIndex(0);
    bob.setRecipDisplayName("alice@localhost");
    bob.setAction(MapiMessages::Send);
    alice.setAction(MapiMessages::Fetch);
    alice.setMsgIndex(alice.MsgCount() - 1);
    EXPECT_EQ(alice.MsgSubject(), "FW: Plans");
    ASSERT_EQ(alice.AttachmentCount(), 1);
}

TEST_F(LocalStore, NonLocalAddressFailsClearlyAndLosesNothing)
{
    MapiSession s;
    MapiMessages m;
    signOn(s, m, "Alice");
    compose(m, "someone@example.org", "Out", "text stays");
    // Sending to a non-local address fails with SendFailure, and the subject, text and recipient
    // stay in place so the message can be corrected and sent again.
    const int number = errorNumberOf([&] { m.setAction(MapiMessages::Send); });
    EXPECT_EQ(number, errc::SendFailure);
    EXPECT_EQ(m.MsgSubject(), "Out");
    EXPECT_EQ(m.MsgNoteText(), "text stays");
    EXPECT_EQ(m.RecipDisplayName(), "someone@example.org");

    // A mixed list fails before the local copy is delivered.
    m.setRecipIndex(1);
    m.setRecipDisplayName("bob@localhost");
    EXPECT_EQ(errorNumberOf([&] { m.setAction(MapiMessages::Send); }), errc::SendFailure);
    MapiSession bs;
    MapiMessages bob;
    signOn(bs, bob, "Bob");
    EXPECT_EQ(bob.MsgCount(), 1) << "only the welcome";
}

TEST_F(LocalStore, DeleteMovesIndexesDownAndPersists)
{
    // Seed Alice's store directly with numbered messages.
    const Profile alice = *messaging::ProfileStore().find("Alice");
    {
        messaging::sql::Database db;
        ASSERT_TRUE(db.open(messaging::LocalEngine::databasePath(alice)));
        ASSERT_TRUE(messaging::LocalEngine::createSchema(db));
        // Marking the store as already welcomed keeps the count at exactly the five seeded
        // messages.
        ASSERT_TRUE(db.exec("INSERT INTO meta (key, value) VALUES ('welcomed', '1')"));
        for (int i = 0; i < 5; ++i) {
            messaging::OutgoingMessage out;
            out.from = {"Sender", "s@example.org"};
            out.recipients = {{messaging::RecipientType::To, "Alice", "alice@localhost"}};
            out.subject = QStringLiteral("m%1").arg(i);
            out.text = "x";
            ASSERT_TRUE(messaging::LocalEngine::deliver(db, messaging::mime::build(out).value(),
                                                        QDateTime::currentDateTimeUtc()));
        }
    }
    MapiSession s;
    MapiMessages m;
    signOn(s, m, "Alice");
    ASSERT_EQ(m.MsgCount(), 5);
    // Deleting index 1 removes m1, and the later messages shift down one index. Index 3 then holds
    // m4, so the second delete leaves m0, m2 and m3.
    m.setMsgIndex(1);
    m.setAction(MapiMessages::Delete);
    m.setMsgIndex(3);
    m.setAction(MapiMessages::Delete);
    QStringList subjects;
    for (int i = 0; i < m.MsgCount(); ++i) {
        m.setMsgIndex(i);
        subjects << m.MsgSubject();
    }
    EXPECT_EQ(subjects, QStringList({"m0", "m2", "m3"}));
    // A fresh Fetch reads the store again, so a count of 3 shows the deletes were written to the
    // store.
    m.setAction(MapiMessages::Fetch);
    EXPECT_EQ(m.MsgCount(), 3) << "deleted from the store, not only from the list";
}

TEST_F(LocalStore, HostileAttachmentNamesStayInsideTheFolder)
{
    const Profile alice = *messaging::ProfileStore().find("Alice");
    const QStringList names = {"../../escape.txt", "/etc/passwd", ".bashrc", QString::fromUtf8("a\x01\x1b[31mb.txt"),
                               "same.txt", "same.txt", "..", "dir\\..\\x"};
    {
        messaging::sql::Database db;
        ASSERT_TRUE(db.open(messaging::LocalEngine::databasePath(alice)));
        ASSERT_TRUE(messaging::LocalEngine::createSchema(db));
        ASSERT_TRUE(db.exec("INSERT INTO meta (key, value) VALUES ('welcomed', '1')"));
        // The MIME is built by hand, so each name reaches deliver exactly as written, including
        // the duplicates and the control bytes.
        QByteArray raw = "Subject: files\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n";
        for (const QString &n : names)
            raw += "--B\r\nContent-Type: application/octet-stream\r\nContent-Disposition: attachment; filename=\""
                   + n.toUtf8() + "\"\r\n\r\ncontent\r\n";
        raw += "--B--\r\n";
        ASSERT_TRUE(messaging::LocalEngine::deliver(db, raw, QDateTime::currentDateTimeUtc()));
    }
    MapiSession s;
    MapiMessages m;
    signOn(s, m, "Alice");
    ASSERT_EQ(m.MsgCount(), 1);
    m.setMsgIndex(0);
    // One attachment per part, including the ".." name and both copies of "same.txt".
    ASSERT_EQ(m.AttachmentCount(), names.size());
    QStringList paths;
    QString folder;
    for (int i = 0; i < names.size(); ++i) {
        m.setAttachmentIndex(i);
        const QFileInfo info(m.AttachmentPathName());
        // folder keeps the last attachment's directory, and the loop after this one checks that
        // every path shares it.
        folder = info.absolutePath();
        EXPECT_FALSE(info.fileName().startsWith('.')) << info.fileName().toStdString();
        EXPECT_FALSE(info.fileName().contains('/'));
        for (QChar c : info.fileName())
            EXPECT_GE(c.unicode(), 0x20) << info.fileName().toStdString();
        EXPECT_FALSE(paths.contains(info.absoluteFilePath())) << "no clash";
        paths << info.absoluteFilePath();
    }
    for (const QString &p : paths)
        EXPECT_EQ(QFileInfo(p).absolutePath(), folder);
    // Nothing may exist where the first name would lead if it were followed literally.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(folder + "/../../escape.txt").absoluteFilePath()));
}

} // namespace
