// Sending for real through the local store: a message with two attachments from the
// default profile to another local profile, after a failed first attempt, arrives with
// its text as written and its files as MIME parts; the answer goes back the same way.
#include "mailfixture.h"

#include "mail/maillst.h"
#include "mail/newmsg.h"
#include "platform/messaging.h"
#include "platform/messaging/profiles.h"
#include "support/fakecommondialog.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using platform::MapiMessages;

namespace {

// Runs against the real local store: logonAs opens a fresh desk for each profile, and composeWith
// sets SendWithDialogs to 0 so the toolbar buttons open a composer.
class SendLocalStoreTest : public MailFixture
{
protected:
    void TearDown() override
    {
        MailFixture::TearDown();
        // composeWith leaves SendWithDialogs at 0, so it is put back to -1 for later tests.
        Module1::SendWithDialogs = -1;
    }
    void logonAs(const QString &profile)
    {
        desk = openDesk();
        desk->MapiSess->setUserName(profile);
        desk->Logon->trigger();
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        list = forms::runtime().loaded<MailLst>();
        ASSERT_NE(list, nullptr);
    }
    NewMsg *composeWith(int index)
    {
        Module1::SendWithDialogs = 0;
        desk->SendCtl(index)->click();
        return qobject_cast<NewMsg *>(desk->mdiArea->currentSubWindow());
    }
    // Returns the first list index whose subject matches, or -1; either way it leaves MsgIndex on
    // the last message it looked at.
    int lineOf(const QString &subject) const
    {
        MapiMessages &m = *desk->MapiMess;
        for (int i = 0; i < m.MsgCount(); ++i) {
            m.setMsgIndex(i);
            if (m.MsgSubject() == subject)
                return i;
        }
        return -1;
    }

    Maildesk *desk = nullptr;
    MailLst *list = nullptr;
    QTemporaryDir folder;
};

TEST_F(SendLocalStoreTest, AMessageWithAttachmentsReachesAnotherLocalProfileAndTheReplyComesBack)
{
    // The store's first profile is the sender; Bob is saved as a second local profile, and his
    // display name "Bob Brown" is what the To box names later.
    messaging::ProfileStore store;
    const messaging::Profile me = store.profiles().first();
    messaging::Profile bob;
    bob.name = QStringLiteral("Bob");
    bob.displayName = QStringLiteral("Bob Brown");
    bob.address = QStringLiteral("bob@localhost");
    ASSERT_TRUE(store.save(bob).ok());
    auto files = fakes::FakeCommonDialog::install();
    const QString one = folder.filePath("notes one.txt");
    const QString two = folder.filePath("data.bin");
    // Writes two files into the temporary folder, one text and one raw bytes, which are attached
    // through the scripted file dialog.
    for (auto [path, bytes] : {std::pair{one, QByteArray("first file\n")}, std::pair{two, QByteArray("\x01\x02*\x03", 4)}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    logonAs(me.name);
    NewMsg *c = composeWith(MapiMessages::Compose);
    ASSERT_NE(c, nullptr);
    files->pickFile(one);
    c->Attach->click();
    files->pickFile(two);
    c->Attach->click();
    c->txtTo->setText("stranger@example.org"); // no SMTP server: the send fails
    c->txtsubject->setText("Two files");
    QTest::keyClicks(c->txtNoteText, "*Starred* text");
    c->Send->click();
    // The failed send reports one box and keeps the composer loaded with its text, so the same
    // message can be sent again after changing To.
    ASSERT_EQ(boxes, QStringList({"An error occurred during a send:  32012"}));
    ASSERT_TRUE(forms::runtime().isLoaded(c));
    EXPECT_EQ(c->txtNoteText->toPlainText(), "*Starred* text");
    boxes.clear();
    c->txtTo->setText("Bob Brown");
    c->Send->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    desk->LogOff->trigger();

    // Logging on as Bob reads his store, where the second send must have arrived.
    logonAs(bob.name);
    int line = lineOf("Two files");
    ASSERT_GE(line, 0);
    MapiMessages &m = *desk->MapiMess;
    m.setMsgIndex(line);
    // The text arrives exactly as typed, and each attachment keeps its file's name without the
    // folder.
    EXPECT_EQ(m.MsgNoteText(), "*Starred* text");
    EXPECT_EQ(m.MsgOrigAddress(), me.address);
    ASSERT_EQ(m.AttachmentCount(), 2);
    m.setAttachmentIndex(0);
    EXPECT_EQ(m.AttachmentName(), "notes one.txt");
    QFile got(m.AttachmentPathName());
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), "first file\n");
    m.setAttachmentIndex(1);
    EXPECT_EQ(m.AttachmentName(), "data.bin");

    // Bob answers from the composer: the sender's name goes back to its address.
    list->MList->setCurrentRow(line);
    list->MList_Click();
    NewMsg *reply = composeWith(MapiMessages::Reply);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->txtTo->text(), me.displayName);
    EXPECT_EQ(reply->txtsubject->text(), "RE: Two files");
    // "Thanks\n" goes above the quote; it arrives as "Thanks\r\n" in front of the dash line.
    reply->txtNoteText->setPlainText("Thanks\n" + reply->txtNoteText->toPlainText());
    reply->Send->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    desk->LogOff->trigger();

    logonAs(me.name);
    line = lineOf("RE: Two files");
    ASSERT_GE(line, 0);
    m.setMsgIndex(line);
    EXPECT_TRUE(m.MsgNoteText().startsWith("Thanks\r\n-------------------------\r\nFrom: ")) << m.MsgNoteText().toStdString();
    // The reply carries none of the original's attachments.
    EXPECT_EQ(m.AttachmentCount(), 0);
}

} // namespace
