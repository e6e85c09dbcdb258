// Faults the mail windows survive: IMAP servers that drop the connection in a list
// update or a body download or go silent, SMTP servers that drop it before or after
// the final dot. Each ends in a message box naming the failing step; the list keeps
// its lines and the composer its text and files.
#include "support/fakecommondialog.h"
#include "support/scriptedimapserver.h"
#include "support/scriptedsmtpserver.h"

#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/mailforms.h"
#include "mail/module1.h"
#include "mail/msgview.h"
#include "mail/newmsg.h"
#include "platform/forms.h"
#include "platform/messaging.h"
#include "platform/messaging/localstore.h"
#include "platform/messaging/profiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QStringList signOn()
{
    return {"S: * OK ready", "C: LOGIN", "S: $tag OK welcome", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS",
            "S: $tag OK done", "C: SELECT", "S: * 2 EXISTS", "S: * OK [UIDVALIDITY 7] ok", "S: $tag OK [READ-WRITE] selected",
            "C: NOOP", "S: $tag OK noop"};
}

QString row(quint32 seq, quint32 uid, const QString &subject)
{
    return QStringLiteral("S: * %1 FETCH (UID %2 FLAGS (\\Seen) INTERNALDATE \"01-Jan-2026 10:00:00 +0000\" RFC822.SIZE 100 "
                          "ENVELOPE (NIL \"%3\" ((\"Ann\" NIL \"ann\" \"x.test\")) NIL NIL NIL NIL NIL NIL NIL) "
                          "BODYSTRUCTURE (\"text\" \"plain\" (\"charset\" \"us-ascii\") NIL NIL \"7bit\" 5 1))")
        .arg(seq)
        .arg(uid)
        .arg(subject);
}

class MailFaults : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("CINDERVALE_MESSAGING_CONFIG", QFile::encodeName(m_folder.filePath(QStringLiteral("profiles.ini"))));
        qputenv("CINDERVALE_MESSAGING_DATA", QFile::encodeName(m_folder.filePath(QStringLiteral("data"))));
        forms::setMessageBoxPresenter([this](const QString &text) { boxes.append(text); });
        forms::runtime().setEndHandler([] {});
        registerMailForms();
    }
    void TearDown() override
    {
        forms::runtime().end();
        forms::runtime().reset();
        forms::setMessageBoxPresenter({});
        platform::setCommonDialogPresenter(nullptr);
        Module1::SendWithDialogs = -1;
    }
    Maildesk *logon(quint16 port)
    {
        messaging::Profile p;
        p.name = QStringLiteral("scripted");
        p.kind = messaging::Profile::Kind::Imap;
        p.user = QStringLiteral("alice");
        p.address = QStringLiteral("alice@x.test");
        p.imap = messaging::ServerEndpoint{QStringLiteral("127.0.0.1"), port, messaging::Security::None};
        p.smtp = messaging::ServerEndpoint{QStringLiteral("127.0.0.1"), port, messaging::Security::None};
        const messaging::Status saved = messaging::ProfileStore().save(p);
        EXPECT_TRUE(saved.ok()) << saved.error().text.toStdString();
        forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
        Maildesk *desk = forms::runtime().loaded<Maildesk>();
        desk->resize(1000, 800);
        desk->MapiSess->setUserName(p.name);
        desk->MapiSess->setPassword(QStringLiteral("pw"));
        desk->MapiSess->setLogonUI(false);
        desk->Logon->trigger();
        return desk;
    }
    QStringList lines() const
    {
        QStringList out;
        if (MailLst *list = forms::runtime().loaded<MailLst>())
            for (int i = 0; i < list->MList->count(); ++i)
                out << list->MList->item(i)->text();
        return out;
    }

    void sendThroughDroppingServer(testsupport::ScriptedSmtpServer::Mode mode, int arrived);

    QStringList boxes;
    QTemporaryDir m_folder;
};

} // namespace

// Clicks Cancel in the service's progress window once it shows; counts the showings.
class CancelWhenShown : public QObject
{
public:
    explicit CancelWhenShown(QObject *parent = nullptr) : QObject(parent)
    {
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("messagingProgress") && w->isVisible())
                    if (auto *cancel = w->findChild<QPushButton *>(QStringLiteral("cancelButton")); cancel && armed) {
                        armed = false;
                        ++shown;
                        QTest::mouseClick(cancel, Qt::LeftButton);
                    }
        });
        poll->start(20);
    }
    bool armed = true;
    int shown = 0;
};

TEST_F(MailFaults, ConnectionLostInTheMiddleOfAListUpdateKeepsTheListAndSaysSo)
{
    QStringList script = signOn();
    script << "C: UID FETCH" << row(1, 10, "ten") << row(2, 11, "eleven") << "S: $tag OK fetched"
           << "C: NOOP" << "S: * 3 EXISTS" << "S: $tag OK noop" << "C: UID FETCH" << row(1, 10, "ten") << "X";
    testsupport::ScriptedImapServer server(script);
    Maildesk *desk = logon(server.port());
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString() << server.received().toStdString();
    const QStringList before = lines();
    ASSERT_EQ(before.size(), 2);

    desk->rMsgList->trigger();
    ASSERT_EQ(boxes.size(), 1) << server.received().toStdString();
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Updating the message list: the connection"))) << boxes.first().toStdString();
    EXPECT_EQ(lines(), before) << "the list lost its lines";
    EXPECT_TRUE(desk->isVisible());
}

TEST_F(MailFaults, ConnectionLostInTheMiddleOfABodyDownloadKeepsTheListAndSaysSo)
{
    QStringList script = signOn();
    script << "C: UID FETCH" << row(1, 10, "ten") << row(2, 11, "eleven") << "S: $tag OK fetched"
           << "C: UID FETCH" << "S: * 1 FETCH (UID 10 BODY[1] {5000}" << "S: only the first part" << "K";
    testsupport::ScriptedImapServer server(script);
    Maildesk *desk = logon(server.port());
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    const QStringList before = lines();
    ASSERT_EQ(before.size(), 2);

    MailLst *list = forms::runtime().loaded<MailLst>();
    list->MList->setFocus();
    list->MList->setCurrentRow(0);
    QTest::keyClick(list->MList, Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1) << server.received().toStdString();
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Reading the message: the connection"))) << boxes.first().toStdString();
    EXPECT_EQ(lines(), before);
    EXPECT_TRUE(desk->isVisible());
}

TEST_F(MailFaults, ASilentServerShowsProgressCancelEndsItAndTheSessionSignsOnAgain)
{
    QStringList script = signOn();
    script << "C: UID FETCH" << row(1, 10, "ten") << row(2, 11, "eleven") << "S: $tag OK fetched"
           << "C: UID FETCH" << "C: NEVER";
    testsupport::ScriptedImapServer server(script);
    Maildesk *desk = logon(server.port());
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    const QStringList before = lines();
    ASSERT_EQ(before.size(), 2);

    CancelWhenShown cancel;
    MailLst *list = forms::runtime().loaded<MailLst>();
    list->MList->setFocus();
    list->MList->setCurrentRow(0);
    QTest::keyClick(list->MList, Qt::Key_Return);
    EXPECT_EQ(cancel.shown, 1) << "no progress window";
    EXPECT_EQ(lines(), before);

    // The server is back (on another port): logoff and logon work as before.
    boxes.clear();
    desk->LogOff->trigger();
    testsupport::ScriptedImapServer again(signOn() << "C: UID FETCH" << row(1, 10, "ten") << row(2, 11, "eleven")
                                                   << "S: $tag OK fetched");
    desk = logon(again.port());
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString() << again.received().toStdString();
    EXPECT_EQ(lines(), before);
}

// A message with a file sent to a server that drops the connection; `arrived` is what
// the server holds afterwards.
void MailFaults::sendThroughDroppingServer(testsupport::ScriptedSmtpServer::Mode mode, int arrived)
{
    {
        testsupport::ScriptedSmtpServer server(mode);
        // The local store's profile, sending outside through this server.
        messaging::ProfileStore store;
        messaging::Profile me = store.profiles().first();
        me.smtp = messaging::ServerEndpoint{QStringLiteral("127.0.0.1"), server.port(), messaging::Security::None};
        ASSERT_TRUE(store.save(me).ok());
        const QString file = m_folder.filePath(QStringLiteral("plan.txt"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the plan\n");
        }
        auto files = fakes::FakeCommonDialog::install();

        forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
        Maildesk *desk = forms::runtime().loaded<Maildesk>();
        desk->MapiSess->setUserName(me.name);
        desk->MapiSess->setPassword(QStringLiteral("pw")); // the SMTP server's, never asked for here
        desk->MapiSess->setLogonUI(false);
        desk->Logon->trigger();
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        Module1::SendWithDialogs = 0;
        desk->SendCtl(6)->click();
        auto *composer = qobject_cast<NewMsg *>(desk->mdiArea->currentSubWindow());
        ASSERT_NE(composer, nullptr);
        files->pickFile(file);
        composer->Attach->click();
        QTest::keyClicks(composer->txtTo, "someone@remote.test");
        QTest::keyClicks(composer->txtsubject, "The plan");
        QTest::keyClicks(composer->txtNoteText, "Here it is");
        composer->Send->click();

        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("An error occurred during a send:"))) << boxes.first().toStdString();
        ASSERT_TRUE(forms::runtime().isLoaded(composer)) << "the composer went with its text";
        EXPECT_EQ(composer->txtTo->text(), QStringLiteral("someone@remote.test"));
        EXPECT_EQ(composer->txtsubject->text(), QStringLiteral("The plan"));
        EXPECT_EQ(composer->txtNoteText->toPlainText(), QStringLiteral("Here it is"));
        EXPECT_EQ(composer->attachments().size(), 1);
        EXPECT_EQ(server.messagesReceived(), arrived);
        EXPECT_EQ(server.dataCommands(), 1) << "sent again without being asked";
        EXPECT_EQ(server.connections(), 1);
    }
}

TEST_F(MailFaults, ConnectionLostDuringASendBeforeTheFinalDotKeepsTheComposer)
{
    sendThroughDroppingServer(testsupport::ScriptedSmtpServer::Mode::DropBeforeDot, 0);
}

TEST_F(MailFaults, ConnectionLostDuringASendAfterTheFinalDotIsNotReportedSentNorRepeated)
{
    sendThroughDroppingServer(testsupport::ScriptedSmtpServer::Mode::DropAfterDot, 1);
}

// The local store's file, locked by another program and then corrupt: each is a clear
// logon failure, the file is never rewritten, and another profile's store still works.
TEST_F(MailFaults, ALockedOrCorruptLocalStoreIsALogonFailureAndTheFileIsKept)
{
    messaging::ProfileStore store;
    const messaging::Profile me = store.profiles().first();
    messaging::Profile other;
    other.name = QStringLiteral("Other");
    other.displayName = QStringLiteral("Other Person");
    other.address = QStringLiteral("other@localhost");
    ASSERT_TRUE(store.save(other).ok());
    const QString file = messaging::LocalEngine::databasePath(me);

    forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
    Maildesk *desk = forms::runtime().loaded<Maildesk>();
    desk->MapiSess->setLogonUI(false);
    auto logonAs = [&](const QString &name) {
        boxes.clear();
        desk->MapiSess->setUserName(name);
        desk->Logon->trigger();
    };
    logonAs(me.name); // makes the store
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    const QStringList before = lines();
    ASSERT_FALSE(before.isEmpty());
    desk->LogOff->trigger();

    // Another program holds the file exclusively.
    QProcess locker;
    locker.start(QStringLiteral("sqlite3"), {file});
    ASSERT_TRUE(locker.waitForStarted());
    locker.write("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return locker.readAllStandardOutput().contains("locked"); }, 10000));
    logonAs(me.name);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Logon Failure: The local message store failed while opening")))
        << boxes.first().toStdString();
    EXPECT_EQ(forms::runtime().loaded<MailLst>(), nullptr);
    logonAs(other.name);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    desk->LogOff->trigger();
    locker.closeWriteChannel();
    ASSERT_TRUE(locker.waitForFinished(10000));
    logonAs(me.name);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(lines(), before) << "the store lost messages";
    desk->LogOff->trigger();

    // The file is overwritten with rubbish: refused, and left as it is.
    for (const QString &extra : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + extra);
    QByteArray rubbish(8192, 'r');
    rubbish.replace(0, 16, "not a database!!");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(rubbish);
    }
    logonAs(me.name);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Logon Failure: The local message store failed while opening")))
        << boxes.first().toStdString();
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), rubbish) << "the damaged file was rewritten";
    }
    logonAs(other.name);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_FALSE(lines().isEmpty());
}
