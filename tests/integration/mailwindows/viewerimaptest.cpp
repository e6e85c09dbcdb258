// Reading mail on the real IMAP server: open a message with an attachment in a
// viewer, open the attachment through the WIN.INI association, delete the message
// from its viewer and update the list.
#include "mailservers.h"

#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/mailforms.h"
#include "mail/module1.h"
#include "mail/msgview.h"
#include "platform/forms.h"
#include "platform/hostsystem.h"
#include "platform/messaging.h"
#include "platform/messaging/profiles.h"
#include "platform/programstart.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "support/mailwindowsfixture.h"

#include <gtest/gtest.h>

namespace {

class ViewerOverImap : public MailWindowsFixture
{
protected:
    ViewerOverImap() : MailWindowsFixture(QStringLiteral("/tmp/aurevo-viewer-XXXXXX")) {}
};

int lineOf(const MailLst *list, const QString &subject)
{
    for (int i = 0; i < list->MList->count(); ++i)
        if (list->MList->text(i).section(QLatin1Char('\t'), 1, 1).trimmed() == subject)
            return i;
    return -1;
}

} // namespace

TEST_F(ViewerOverImap, ReadOpenAttachmentDeleteAndUpdate)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString heidi = QStringLiteral("heidi"); // this test's own box: it deletes from it
    ASSERT_TRUE(servers->seedOnce(heidi, 9));
    const QString subject = QStringLiteral("Message 7"); // holds "résumé 7.txt"

    // The opener is the helper that writes its arguments; WIN.INI names it for txt.
    const QString ini = m_folder.filePath(QStringLiteral("win.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Extensions]\ntxt=" AUREVO_ARGVWRITER " ^.txt\n");
    }
    platform::setHostSystem(std::make_shared<platform::HostSystem>(
        std::vector<platform::HostSystem::Place>{}, std::vector<platform::HostSystem::Program>{}, QStringList{}, ini));
    platform::installHostProgramStarter();
    const QString argvOut = m_folder.filePath(QStringLiteral("argv"));
    qputenv("ARGV_OUT", argvOut.toLocal8Bit());

    const messaging::Status saved = messaging::ProfileStore().save(servers->profile(heidi, messaging::Security::Tls));
    ASSERT_TRUE(saved.ok()) << saved.error().text.toStdString();
    forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
    Maildesk *desk = forms::runtime().loaded<Maildesk>();
    desk->resize(1000, 800);
    desk->MapiSess->setUserName(heidi);
    desk->MapiSess->setPassword(servers->password(heidi));
    desk->MapiSess->setLogonUI(false);
    desk->Logon->trigger();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    MailLst *list = forms::runtime().loaded<MailLst>();
    ASSERT_NE(list, nullptr);

    int line = lineOf(list, subject);
    if (line < 0) { // an earlier run against these servers deleted it: put one back
        ASSERT_EQ(QProcess::execute(servers->seed, {servers->envFile, heidi, QStringLiteral("1"), QStringLiteral("7")}), 0);
        desk->rMsgList->trigger();
        line = lineOf(list, subject);
    }
    ASSERT_GE(line, 0);
    const int count = list->MList->count();
    const QString nextSubject =
        line + 1 < count ? list->MList->text(line + 1).section(QLatin1Char('\t'), 1, 1).trimmed() : QString();

    // Open it as the user does: the current line and Enter.
    list->MList->setFocus();
    list->MList->setCurrentRow(line);
    QTest::keyClick(list->MList, Qt::Key_Return);
    auto *viewer = qobject_cast<MsgView *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), subject);
    EXPECT_TRUE(viewer->txtNoteText->toPlainText().startsWith(QStringLiteral("Hello number 7.\nLine two.")));
    ASSERT_EQ(viewer->aList->count(), 1);
    EXPECT_EQ(viewer->aList->item(0)->text(), QStringLiteral("résumé 7.txt (Data File)"));
    EXPECT_EQ(viewer->NumAtt->text(), QStringLiteral("1 Files"));

    // Open the attachment: the helper gets the spooled file as its one argument.
    const QPoint at = viewer->aList->visualItemRect(viewer->aList->item(0)).center();
    QTest::mouseClick(viewer->aList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewer->aList->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argvOut); }, 10000)) << boxes.join('\n').toStdString();
    QFile written(argvOut);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray args = written.readAll();
    ASSERT_TRUE(args.endsWith('\0'));
    EXPECT_EQ(args.count('\0'), 1);
    const QString path = QString::fromLocal8Bit(args.chopped(1));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".txt"))) << path.toStdString();
    QFile attachment(path);
    ASSERT_TRUE(attachment.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(QString::fromUtf8(attachment.readAll()), QStringLiteral("Résumé of 7\r\n"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    // Delete it from its viewer, then update the list.
    const QString id = viewer->messageId();
    ASSERT_FALSE(id.isEmpty());
    desk->Delete->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    desk->rMsgList->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(list->MList->count(), count - 1);
    for (int i = 0; i < desk->MapiMess->MsgCount(); ++i) {
        desk->MapiMess->setMsgIndex(i);
        EXPECT_NE(desk->MapiMess->MsgID(), id) << "still on the server";
    }

    // The viewer shows the message that followed it, at the deleted one's place.
    ASSERT_TRUE(forms::runtime().isLoaded(viewer));
    if (!nextSubject.isEmpty()) {
        EXPECT_EQ(viewer->windowTitle(), nextSubject);
        EXPECT_EQ(viewer->Tag(), QString::number(line));
        EXPECT_EQ(lineOf(list, nextSubject), line);
    }

    // The server's own view: no message of that UID is left in the box.
    QProcess doveadm;
    doveadm.start(QStringLiteral("doveadm"), {QStringLiteral("-c"), servers->dovecotConf, QStringLiteral("search"),
                                              QStringLiteral("-u"), heidi, QStringLiteral("mailbox"),
                                              QStringLiteral("INBOX"), QStringLiteral("uid"), id.section(u':', -1)});
    ASSERT_TRUE(doveadm.waitForFinished(30000));
    EXPECT_EQ(doveadm.exitCode(), 0) << doveadm.readAllStandardError().toStdString();
    EXPECT_TRUE(doveadm.readAllStandardOutput().trimmed().isEmpty());
    qunsetenv("ARGV_OUT");
}
