// Lo&gon, the message list and Log&off of the mail main window against a real IMAP
// server over TLS: the list shows the server's messages with their decoded senders
// and subjects, and a wrong password is reported as a logon failure.
#include "mailservers.h"

#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/mailforms.h"
#include "mail/module1.h"
#include "platform/forms.h"
#include "platform/messaging.h"
#include "platform/messaging/profiles.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include "support/mailwindowsfixture.h"

#include <gtest/gtest.h>

namespace {

class MaildeskOverImap : public MailWindowsFixture
{
protected:

    Maildesk *deskFor(const mailtest::MailServers &servers, const QString &user, const QString &password)
    {
        const messaging::Status saved = messaging::ProfileStore().save(servers.profile(user, messaging::Security::Tls));
        EXPECT_TRUE(saved.ok()) << saved.error().text.toStdString();
        forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
        Maildesk *desk = forms::runtime().loaded<Maildesk>();
        desk->MapiSess->setUserName(user);
        desk->MapiSess->setPassword(password);
        desk->MapiSess->setLogonUI(false);
        return desk;
    }
};

} // namespace

TEST_F(MaildeskOverImap, LogonListsTheInboxAndLogoffClosesTheList)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString carol = QStringLiteral("carol"); // read, never changed, by the other tests
    ASSERT_TRUE(servers->seedOnce(carol, 12));
    Maildesk *desk = deskFor(*servers, carol, servers->password(carol));

    desk->Logon->trigger();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    MailLst *list = forms::runtime().loaded<MailLst>();
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->MList->count(), 12);
    EXPECT_EQ(list->MList->count(), desk->MapiMess->MsgCount());
    EXPECT_EQ(desk->MsgCountLbl->text(), QString::number(list->MList->count()) + " Messages");

    // The seed's rules: message n is unread when n % 3 == 0; n % 4 == 1 has an
    // encoded sender and subject.
    for (int i = 0; i < 12; ++i) {
        const int n = i + 1;
        const QString line = list->MList->text(i);
        const bool unread = n % 3 == 0;
        const QString sender = n % 4 == 1 ? QStringLiteral("Zoë Ångström") : QStringLiteral("Sender %1").arg(n);
        const QString subject = n % 4 == 1 ? QStringLiteral("Grüße %1").arg(n) : QStringLiteral("Message %1").arg(n);
        EXPECT_TRUE(line.startsWith(unread ? QStringLiteral("* ") : QStringLiteral("  "))) << line.toStdString();
        EXPECT_EQ(line.mid(2, 10), sender.leftJustified(10, QLatin1Char(' '), true)) << n;
        EXPECT_EQ(line.section(QLatin1Char('\t'), 1, 1), subject.leftJustified(35)) << n;
    }
    EXPECT_EQ(list->MList->currentRow(), 2); // message 3, the first unread
    EXPECT_TRUE(desk->UnreadLbl->text().startsWith(" - "));

    desk->LogOff->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(forms::runtime().loaded<MailLst>(), nullptr);
    EXPECT_EQ(desk->MsgCountLbl->text(), "Off Line");
    EXPECT_EQ(desk->MapiMess->SessionID(), 0);
}

TEST_F(MaildeskOverImap, AWrongPasswordIsALogonFailure)
{
    REQUIRE_MAIL_SERVERS(servers);
    // No seeding here: a parallel seed of the same box would leave the other test
    // a half-filled inbox.
    const QString carol = QStringLiteral("carol");
    Maildesk *desk = deskFor(*servers, carol, QStringLiteral("not the password"));

    desk->Logon->trigger();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith("Logon Failure: ")) << boxes.first().toStdString();
    EXPECT_GT(boxes.first().size(), QStringLiteral("Logon Failure: ").size());
    EXPECT_EQ(forms::runtime().loaded<MailLst>(), nullptr);
    EXPECT_TRUE(desk->Logon->isEnabled());
    EXPECT_EQ(desk->MsgCountLbl->text(), "Off Line");
}
