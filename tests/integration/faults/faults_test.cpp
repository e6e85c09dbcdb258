// Faults the mail windows survive: IMAP servers that drop the connection in a list
// update or a body download or go silent, SMTP servers that drop it before or after
// the final dot, a full disk under an attachment, a locked or corrupt local store.
// Each ends in a message box naming the failing step; the list keeps its lines, the
// composer its text and files, the viewer its message.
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
#include "platform/hostsystem.h"
#include "platform/programstart.h"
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

#include "support/mailwindowsfixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The common script opening: greeting, LOGIN, CAPABILITY advertising UIDPLUS, a SELECT reporting 2
// EXISTS and UIDVALIDITY 7, then a NOOP. Callers append the UID FETCH steps of their own scenario.
QStringList signOn()
{
    return {"S: * OK ready", "C: LOGIN", "S: $tag OK welcome", "C: CAPABILITY", "S: * CAPABILITY IMAP4rev1 UIDPLUS",
            "S: $tag OK done", "C: SELECT", "S: * 2 EXISTS", "S: * OK [UIDVALIDITY 7] ok", "S: $tag OK [READ-WRITE] selected",
            "C: NOOP", "S: $tag OK noop"};
}

// One FETCH response for sequence number seq with the given UID and subject. It is always flagged
// \Seen, dated 01-Jan-2026, 100 bytes, with a single text/plain part. For example, row(2, 11,
// "eleven") is the second line of the initial list.
QString row(quint32 seq, quint32 uid, const QString &subject)
{
    return QStringLiteral("S: * %1 FETCH (UID %2 FLAGS (\\Seen) INTERNALDATE \"01-Jan-2026 10:00:00 +0000\" RFC822.SIZE 100 "
                          "ENVELOPE (NIL \"%3\" ((\"Ann\" NIL \"ann\" \"x.test\")) NIL NIL NIL NIL NIL NIL NIL) "
                          "BODYSTRUCTURE (\"text\" \"plain\" (\"charset\" \"us-ascii\") NIL NIL \"7bit\" 5 1))")
        .arg(seq)
        .arg(uid)
        .arg(subject);
}

class MailFaults : public MailWindowsFixture
{
protected:
    Maildesk *logon(quint16 port)
    {
        messaging::Profile p;
        p.name = QStringLiteral("scripted");
        p.kind = messaging::Profile::Kind::Imap;
        p.user = QStringLiteral("alice");
        p.address = QStringLiteral("alice@x.test");
        p.imap = messaging::ServerEndpoint{QStringLiteral("127.0.0.1"), port, messaging::Security::None};
        p.smtp = messaging::ServerEndpoint{QStringLiteral("127.0.0.1"), port, messaging::Security::None};
        // EXPECT rather than ASSERT here: gtest's ASSERT macros return from the function, which
        // only works in functions returning void.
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
    // A snapshot of the list window's line texts, or an empty list when no list window is loaded.
    // Tests compare snapshots from before and after a fault.
    QStringList lines() const
    {
        QStringList out;
        if (MailLst *list = forms::runtime().loaded<MailLst>())
            for (int i = 0; i < list->MList->count(); ++i)
                out << list->MList->text(i);
        return out;
    }

    void sendThroughDroppingServer(testsupport::ScriptedSmtpServer::Mode mode, int arrived);
};

} // namespace

// Clicks Cancel in the service's progress window once it shows; counts the showings.
class CancelWhenShown : public QObject
{
public:
    // A 20 ms timer scans the top-level widgets for a visible one named messagingProgress that
    // holds a cancelButton. The timer is a child of this object, so polling stops when the object
    // is destroyed.
    explicit CancelWhenShown(QObject *parent = nullptr) : QObject(parent)
    {
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("messagingProgress") && w->isVisible())
                    if (auto *cancel = w->findChild<QPushButton *>(QStringLiteral("cancelButton")); cancel && armed) {
                        // Disarmed before the click, so a timer tick handled while the click is
                        // being processed cannot click a second time. As a result, shown counts at
                        // most one cancel.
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
    // The first UID FETCH answers the initial list with two rows. The refresh's NOOP then reports
    // a third message, and the second UID FETCH sends one row before the script's X entry.
    QStringList script = signOn();
    script << "C: UID FETCH" << row(1, 10, "ten") << row(2, 11, "eleven") << "S: $tag OK fetched"
           << "C: NOOP" << "S: * 3 EXISTS" << "S: $tag OK noop" << "C: UID FETCH" << row(1, 10, "ten") << "X";
    testsupport::ScriptedImapServer server(script);
    Maildesk *desk = logon(server.port());
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString() << server.received().toStdString();
    // The two lines from logon, kept to show that the failed update leaves the list as it was.
    const QStringList before = lines();
    ASSERT_EQ(before.size(), 2);

    desk->rMsgList->trigger();
    // Exactly one box: the failure is reported once, and the refresh does not also report an empty
    // or partial list.
    ASSERT_EQ(boxes.size(), 1) << server.received().toStdString();
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Updating the message list: the connection"))) << boxes.first().toStdString();
    EXPECT_EQ(lines(), before) << "the list lost its lines";
    EXPECT_TRUE(desk->isVisible());
}

TEST_F(MailFaults, ConnectionLostInTheMiddleOfABodyDownloadKeepsTheListAndSaysSo)
{
    QStringList script = signOn();
    // The body fetch announces a 5000-byte literal but sends only one short line before the
    // script's K entry, so the download stops partway.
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
    // Return on the first row opens its message and starts the body fetch that the script cuts
    // short.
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

    // Created before the Return, so its timer is already polling while the fetch waits on the
    // silent server.
    CancelWhenShown cancel;
    MailLst *list = forms::runtime().loaded<MailLst>();
    list->MList->setFocus();
    list->MList->setCurrentRow(0);
    QTest::keyClick(list->MList, Qt::Key_Return);
    // One showing means the progress window appeared during the wait and its Cancel button ended
    // the fetch.
    EXPECT_EQ(cancel.shown, 1) << "no progress window";
    EXPECT_EQ(lines(), before);

    // The server is back (on another port): logoff and logon work as before.
    boxes.clear();
    desk->LogOff->trigger();
    // A second scripted server on its own port. logon saves the profile again with that port
    // before signing on.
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
        // The first profile's SMTP endpoint is redirected to the scripted server. A send to an
        // outside address then goes through it.
        messaging::Profile me = store.profiles().first();
        me.smtp = messaging::ServerEndpoint{QStringLiteral("127.0.0.1"), server.port(), messaging::Security::None};
        ASSERT_TRUE(store.save(me).ok());
        const QString file = m_folder.filePath(QStringLiteral("plan.txt"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the plan\n");
        }
        // The fake common dialog answers the next file dialog with the path given to pickFile, so
        // Attach adds plan.txt without user input.
        auto files = fakes::FakeCommonDialog::install();

        forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
        Maildesk *desk = forms::runtime().loaded<Maildesk>();
        desk->MapiSess->setUserName(me.name);
        desk->MapiSess->setPassword(QStringLiteral("pw")); // the SMTP server's, never asked for here
        desk->MapiSess->setLogonUI(false);
        desk->Logon->trigger();
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        Module1::SendWithDialogs = 0;
        // Opens a composer, which is expected to become the MDI area's current subwindow.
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
        // The composer must still be loaded with its recipient, subject, body and one attachment
        // after the failure box.
        ASSERT_TRUE(forms::runtime().isLoaded(composer)) << "the composer went with its text";
        EXPECT_EQ(composer->txtTo->text(), QStringLiteral("someone@remote.test"));
        EXPECT_EQ(composer->txtsubject->text(), QStringLiteral("The plan"));
        EXPECT_EQ(composer->txtNoteText->toPlainText(), QStringLiteral("Here it is"));
        EXPECT_EQ(composer->attachments().size(), 1);
        // 0 when the server drops the connection before the final dot, 1 when the message was
        // taken before it dropped, as the two tests below pass.
        EXPECT_EQ(server.messagesReceived(), arrived);
        // One DATA command and one connection: the failed send is not repeated on its own.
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
    // The path of the first profile's database file, which the test later locks and then
    // overwrites.
    const QString file = messaging::LocalEngine::databasePath(me);

    forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
    Maildesk *desk = forms::runtime().loaded<Maildesk>();
    desk->MapiSess->setLogonUI(false);
    // Each logon clears boxes first, so every assertion sees only the boxes of that one logon.
    auto logonAs = [&](const QString &name) {
        boxes.clear();
        desk->MapiSess->setUserName(name);
        desk->Logon->trigger();
    };
    // The first logon creates the store. The non-empty list confirms it holds messages to compare
    // against later.
    logonAs(me.name); // makes the store
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    const QStringList before = lines();
    ASSERT_FALSE(before.isEmpty());
    desk->LogOff->trigger();

    // Another program holds the file exclusively.
    QProcess locker;
    // A sqlite3 shell opens the same file. Exclusive locking mode plus BEGIN EXCLUSIVE hold the
    // lock, and the selected word 'locked' on its output shows the lock is taken before the logon
    // is tried.
    locker.start(QStringLiteral("sqlite3"), {file});
    ASSERT_TRUE(locker.waitForStarted());
    locker.write("PRAGMA locking_mode=EXCLUSIVE;\nBEGIN EXCLUSIVE;\nSELECT 'locked';\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return locker.readAllStandardOutput().contains("locked"); }, 10000));
    logonAs(me.name);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Logon Failure: The local message store failed while opening")))
        << boxes.first().toStdString();
    // A failed logon leaves no list window behind.
    EXPECT_EQ(forms::runtime().loaded<MailLst>(), nullptr);
    // The other profile's store is a separate file, so it opens while the first one is locked.
    logonAs(other.name);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    desk->LogOff->trigger();
    // Closing the shell's input ends it, which releases the lock. The same profile then logs on
    // with the same lines as before.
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
    // The first 16 bytes of a SQLite file hold its header string. Replacing them makes the file
    // fail the format check from its start.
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
        // The refused file must be byte-for-byte what was written: the failed logon neither
        // repairs nor recreates it.
        EXPECT_EQ(f.readAll(), rubbish) << "the damaged file was rewritten";
    }
    logonAs(other.name);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    // The other profile's store still logs on and lists messages while the first store is damaged.
    EXPECT_FALSE(lines().isEmpty());
}

// The disk fills while an attachment is written for its program: the box says so, no
// program gets a cut-off file, the viewer keeps its message, and with room again the
// file opens whole.
TEST_F(MailFaults, AFullDiskWhileWritingAnAttachmentIsReportedAndTheNextTryWorks)
{
    const QString ini = m_folder.filePath(QStringLiteral("win.ini"));
    const QString argvOut = m_folder.filePath(QStringLiteral("argv"));
    const QString attachment = m_folder.filePath(QStringLiteral("big.txt"));
    const QByteArray content(10000, 'z'); // under QFile's buffer: the failure shows at the flush
    // The ini's [Extensions] section maps .txt to the helper program named by AUREVO_ARGVWRITER.
    // The attachment is 10000 bytes, more than the 4096-byte file limit set below.
    for (auto [name, bytes] : {std::pair{ini, QByteArray("[Extensions]\ntxt=" AUREVO_ARGVWRITER " ^.txt\n")},
                               std::pair{attachment, content}}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The host system reads program associations from this ini. Once the host program starter is
    // installed, opening an attachment starts the helper.
    platform::setHostSystem(std::make_shared<platform::HostSystem>(
        std::vector<platform::HostSystem::Place>{}, std::vector<platform::HostSystem::Program>{}, QStringList{}, ini));
    platform::installHostProgramStarter();
    // The started helper inherits ARGV_OUT and writes its arguments to that file. Until the file
    // exists, no program has been given an attachment.
    qputenv("ARGV_OUT", QFile::encodeName(argvOut));
    auto files = fakes::FakeCommonDialog::install();

    const messaging::Profile me = messaging::ProfileStore().profiles().first();
    forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
    Maildesk *desk = forms::runtime().loaded<Maildesk>();
    desk->resize(1000, 800);
    desk->MapiSess->setUserName(me.name);
    desk->MapiSess->setLogonUI(false);
    desk->Logon->trigger();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    Module1::SendWithDialogs = 0;
    desk->SendCtl(6)->click();
    auto *composer = qobject_cast<NewMsg *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(composer, nullptr);
    files->pickFile(attachment);
    composer->Attach->click();
    // Addressed to the profile's own display name, so the message lands in the local store and
    // appears in the list after the refresh.
    QTest::keyClicks(composer->txtTo, me.displayName);
    QTest::keyClicks(composer->txtsubject, "Big file");
    composer->Send->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    desk->rMsgList->trigger();
    MailLst *list = forms::runtime().loaded<MailLst>();
    // The last line whose text contains "Big file" is the one opened.
    int line = -1;
    for (int i = 0; i < list->MList->count(); ++i)
        if (list->MList->text(i).contains(QStringLiteral("Big file")))
            line = i;
    ASSERT_GE(line, 0);
    list->MList->setFocus();
    list->MList->setCurrentRow(line);
    QTest::keyClick(list->MList, Qt::Key_Return);
    auto *viewer = qobject_cast<MsgView *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->aList->count(), 1);
    // The centre of the first attachment's item, in viewport coordinates, is where the clicks
    // below land.
    const QPoint at = viewer->aList->visualItemRect(viewer->aList->item(0)).center();

    // Files may grow to 4 KB only: the disk is full.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit drops to 4096 bytes, below the attachment's 10000. The hard limit stays,
    // so the old limit can be restored.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::mouseClick(viewer->aList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewer->aList->viewport(), Qt::LeftButton, {}, at);
    // The limit is restored right after the double click, so later writes, including the retry,
    // run with the original limit.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    ASSERT_EQ(boxes.size(), 1) << "a cut-off file went to its program";
    EXPECT_TRUE(boxes.first().contains(QStringLiteral("attachment could not be written"))) << boxes.first().toStdString();
    // Gives a program that might have been started time to write ARGV_OUT before the file is
    // checked as absent.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(argvOut)) << "the program got the cut-off file";
    ASSERT_TRUE(forms::runtime().isLoaded(viewer));
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Big file"));

    boxes.clear();
    // With room again, the same double click must start the helper, which writes ARGV_OUT once its
    // file is complete.
    QTest::mouseDClick(viewer->aList->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argvOut); }, 10000)) << boxes.join('\n').toStdString();
    QFile written(argvOut);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The helper writes each argument followed by a NUL. chopped(1) drops the trailing NUL of the
    // single argument, leaving the path of the written attachment, which must hold all 10000
    // bytes.
    QFile opened(QString::fromLocal8Bit(written.readAll().chopped(1)));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), content);
    // Removes the helper's output variable and the program starter, so later tests start no
    // helper.
    qunsetenv("ARGV_OUT");
    platform::setProgramStarter(nullptr);
}
