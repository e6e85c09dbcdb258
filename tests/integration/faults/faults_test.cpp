#include "support/scriptedimapserver.h"

#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/mailforms.h"
#include "mail/module1.h"
#include "mail/msgview.h"
#include "platform/forms.h"
#include "platform/messaging.h"
#include "platform/messaging/profiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QMdiArea>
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
