// Writing mail on the real servers: a message composed in the composer goes out
// through the real SMTP server (STARTTLS, authentication) and arrives in the IMAP
// inbox; opening it and replying from the composer sends the reply the same way.
#include "mailservers.h"

#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/mailforms.h"
#include "mail/module1.h"
#include "mail/msgview.h"
#include "mail/newmsg.h"
#include "platform/commondialog.h"
#include "platform/forms.h"
#include "platform/messaging.h"
#include "platform/messaging/profiles.h"
#include "support/fakecommondialog.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "support/mailwindowsfixture.h"

#include <gtest/gtest.h>

namespace {

class ComposerOverImap : public MailWindowsFixture
{
protected:
    // Passes the fixture the folder template for this test's files; m_folder, used below for the
    // attachment, lives in that folder.
    ComposerOverImap() : MailWindowsFixture(QStringLiteral("/tmp/aurevo-composer-XXXXXX")) {}
    // Updates the list until a message with this subject is listed; its line or -1.
    int waitFor(Maildesk *desk, const QString &subject)
    {
        // The list form is looked up once, and the `list &&` test in the scan skips the lines
        // while no list form is loaded, so the loop waits and tries again.
        MailLst *list = forms::runtime().loaded<MailLst>();
        // 60 rounds with a 500 ms wait each give the mail about thirty seconds to go through SMTP
        // and show up over IMAP before -1 is returned.
        for (int attempt = 0; attempt < 60; ++attempt) {
            // Updating the list as the user does is what fetches newly arrived mail; without it
            // the scan would only see the inbox as it was at logon.
            desk->rMsgList->trigger();
            // The subject sits in the second tab-separated field, padded or cut to 35 characters,
            // so both sides are trimmed and the subject is cut to 35. For example, "Meeting " plus
            // a 13-digit token is 21 characters and is compared whole.
            for (int i = 0; list && i < list->MList->count(); ++i)
                if (list->MList->text(i).section(QLatin1Char('\t'), 1, 1).trimmed() == subject.left(35).trimmed())
                    return i;
            // qWait keeps the event loop running, so the session's network work can go on between
            // rounds.
            QTest::qWait(500);
        }
        return -1;
    }
};

} // namespace

TEST_F(ComposerOverImap, ComposeSendOpenReplyAndSeeTheReplyArrive)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString ivan = QStringLiteral("ivan"); // this test's own box
    // Saves an IMAP/SMTP profile for this box with TLS, which Logon then uses.
    const messaging::Status saved = messaging::ProfileStore().save(servers->profile(ivan, messaging::Security::Tls));
    ASSERT_TRUE(saved.ok()) << saved.error().text.toStdString();
    // Installs the fake dialogs, so the file picker that Attach opens answers with the path given
    // to pickFile instead of showing a window.
    auto files = fakes::FakeCommonDialog::install();
    const QString attachment = m_folder.filePath(QStringLiteral("agenda.txt"));
    {
        QFile f(attachment);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1. Plans\n2. Dates\n");
    }

    forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
    Maildesk *desk = forms::runtime().loaded<Maildesk>();
    desk->resize(1000, 800);
    desk->MapiSess->setUserName(ivan);
    desk->MapiSess->setPassword(servers->password(ivan));
    desk->MapiSess->setLogonUI(false);
    desk->Logon->trigger();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    Module1::SendWithDialogs = 0;

    // A new message to ourselves, with a file, through the SMTP server.
    const QString token = QString::number(QDateTime::currentMSecsSinceEpoch());
    // The clock token makes the subject unique to this run, so a message left in the box by an
    // earlier run is never matched.
    const QString subject = QStringLiteral("Meeting ") + token;
    desk->SendCtl(6)->click();
    auto *composer = qobject_cast<NewMsg *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(composer, nullptr);
    // pickFile has to come before the Attach click, because the click is what asks the picker for
    // a file.
    files->pickFile(attachment);
    composer->Attach->click();
    composer->txtTo->setText(servers->address(ivan));
    composer->txtsubject->setText(subject);
    QTest::keyClicks(composer->txtNoteText, "Shall we meet");
    composer->Send->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    // A send that succeeds unloads the composer.
    EXPECT_FALSE(forms::runtime().isLoaded(composer));

    int line = waitFor(desk, subject);
    ASSERT_GE(line, 0) << "the message did not arrive";
    MailLst *list = forms::runtime().loaded<MailLst>();
    list->MList->setCurrentRow(line);
    // Calls the list's double-click handler directly; it opens the current line in a viewer that
    // becomes the current subwindow.
    list->MList_DBLClick();
    auto *viewer = qobject_cast<MsgView *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->txtNoteText->toPlainText().trimmed(), QStringLiteral("Shall we meet"));
    ASSERT_EQ(viewer->aList->count(), 1);
    EXPECT_EQ(viewer->aList->item(0)->text(), QStringLiteral("agenda.txt (Data File)"));

    // Reply in the composer: the sender's display name keeps its address.
    desk->SendCtl(7)->click();
    auto *reply = qobject_cast<NewMsg *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(reply, nullptr);
    // The reply's To field holds the sender's display name, "ivan", and not the full address that
    // was typed.
    EXPECT_EQ(reply->txtTo->text(), ivan);
    EXPECT_EQ(reply->txtsubject->text(), QStringLiteral("RE: ") + subject);
    // The cursor goes to the start so the answer lands above the quoted original; the body check
    // below relies on this.
    reply->txtNoteText->moveCursor(QTextCursor::Start);
    QTest::keyClicks(reply->txtNoteText, "Yes, at ten.");
    // Return ends the answer's line, which gives the "Yes, at ten.\r\n" before the separator line.
    QTest::keyClick(reply->txtNoteText, Qt::Key_Return);
    reply->Send->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_FALSE(forms::runtime().isLoaded(reply));

    line = waitFor(desk, QStringLiteral("RE: ") + subject);
    ASSERT_GE(line, 0) << "the reply did not arrive";
    platform::MapiMessages &m = *desk->MapiMess;
    // The line found in the list is used as the message index, so the list lines must stay in the
    // order of the messages in the session.
    m.setMsgIndex(line);
    const QString body = m.MsgNoteText();
    EXPECT_TRUE(body.startsWith(QStringLiteral("Yes, at ten.\r\n-------------------------\r\nFrom: ivan\r\n"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("Subject: ") + subject + QStringLiteral("\r\n"))) << body.toStdString();
    // The quoted original had a file, but the reply carries none.
    EXPECT_EQ(m.AttachmentCount(), 0);
}
