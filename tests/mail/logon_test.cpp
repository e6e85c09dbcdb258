// Logon, the list building and "Update Message List" from the real menu items,
// against the in-memory engine behind the real messaging controls.
#include "mailfixture.h"

#include "support/fakemailengine.h"
#include "mail/maillst.h"
#include "platform/messaging.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

using fakes::FakeMessage;
using fakes::Op;

namespace {

// Builds a fake message with a fixed sender address; only the name, the subject and the read state
// vary between cases.
FakeMessage message(const QString &from, const QString &subject, bool unread)
{
    FakeMessage m;
    m.fromName = from;
    m.fromAddress = QStringLiteral("someone@example.org");
    m.subject = subject;
    m.unread = unread;
    return m;
}

} // namespace

using LogonTest = FakeMailFixture;

TEST_F(LogonTest, ListBuildingSelectsTheFirstUnreadLineAndShowsTheCounts)
{
    // Each case gives the read state of each inbox message in order, the row expected to be
    // current, the unread label text and whether the new-mail icon shows.
    const struct {
        const char *name;
        QList<bool> unread;
        int current;
        const char *unreadLabel;
        bool newMailIcon;
    } cases[] = {
        {"none unread", {false, false, false}, 0, "", false},
        {"unread later", {false, false, true, false, true}, 2, " - 2 Unread", true},
        {"first unread", {true}, 0, " - 1 Unread", true},
        {"empty inbox", {}, -1, "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        mailbox.reset(); // the old one restores the real engines when it goes
        // A fresh mailbox for each case keeps messages from earlier cases out of the list.
        mailbox = std::make_unique<fakes::FakeMailbox>();
        for (int i = 0; i < c.unread.size(); ++i)
            mailbox->add(message(QStringLiteral("Sender %1 with a long name").arg(i), QStringLiteral("Subject %1").arg(i),
                                 c.unread.at(i)));
        Maildesk *desk = openDesk();
        desk->Logon->trigger();
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

        MailLst *list = forms::runtime().loaded<MailLst>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->MList->count(), c.unread.size());
        for (int i = 0; i < c.unread.size(); ++i) {
            // Each line must equal MessageListLine built with the fake's date, 1999/03/02 15:05,
            // so the list uses the same formatter that cuts a long sender to 10 characters.
            EXPECT_EQ(list->MList->text(i),
                      Module1::MessageListLine(c.unread.at(i), QStringLiteral("Sender %1 with a long name").arg(i),
                                               QStringLiteral("Subject %1").arg(i), QStringLiteral("1999/03/02 15:05")));
            // ItemData starts at 0 for every row.
            EXPECT_EQ(list->ItemData(i), 0);
        }
        // The current row is the first unread message, else 0, or -1 for an empty inbox; for
        // example {false, false, true, false, true} gives row 2.
        EXPECT_EQ(list->MList->currentRow(), c.current);
        // MsgIndex is compared only when a row is current, since an empty list has no message for
        // it to point at.
        if (c.current >= 0) {
            EXPECT_EQ(desk->MapiMess->MsgIndex(), c.current);
        }
        EXPECT_EQ(desk->MsgCountLbl->text(), QString::number(c.unread.size()) + " Messages");
        EXPECT_EQ(desk->UnreadLbl->text(), c.unreadLabel);
        EXPECT_EQ(list->showsNewMailIcon(), c.newMailIcon);
        // UnreadCount is the number of true entries, for example 2 in the second case.
        EXPECT_EQ(Module1::UnreadCount, int(std::count(c.unread.begin(), c.unread.end(), true)));
        // Enabled by the list building, even with line 0 current.
        EXPECT_TRUE(desk->Next->isEnabled());
        EXPECT_TRUE(desk->Previous->isEnabled());
        EXPECT_TRUE(desk->Delete->isEnabled());
        EXPECT_EQ(list->Headings->text(), Module1::MessageListHeading());

        // end and then reset unload every form and clear the runtime, so the next case opens a new
        // main window.
        forms::runtime().end();
        forms::runtime().reset();
        // The old main window and its session go before the next case signs on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LogonTest, RefusedOrCancelledSignOnShowsLogonFailureAndStaysOffline)
{
    mailbox->add(message("Ann", "Hi", true));
    // Both error numbers from the open step must give the same Logon Failure box carrying the
    // server's text.
    for (int number : {32002, 32001}) {
        Maildesk *desk = openDesk();
        // Boxes are cleared after openDesk so only what the logon shows is compared.
        boxes.clear();
        mailbox->failNext(Op::Open, number, QStringLiteral("The sign-on was refused."));
        desk->Logon->trigger();
        EXPECT_EQ(boxes, QStringList("Logon Failure: The sign-on was refused.")) << number;
        EXPECT_EQ(desk->MapiSess->SessionID(), 0);
        EXPECT_EQ(desk->MapiMess->SessionID(), 0);
        EXPECT_EQ(forms::runtime().loaded<MailLst>(), nullptr);
        EXPECT_EQ(desk->MsgCountLbl->text(), "Off Line");
        EXPECT_TRUE(desk->Logon->isEnabled());
        EXPECT_FALSE(desk->LogOff->isEnabled());
        EXPECT_FALSE(desk->SendCtl(6)->isEnabled());
        EXPECT_FALSE(desk->rMsgList->isEnabled());
        // No override cursor may be left behind, so any wait cursor set during the logon must be
        // undone on failure.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(LogonTest, AFetchFailureDuringLogonIsShownAfterTheLogonFinishes)
{
    const struct {
        int number;
        const char *box;
    } cases[] = {
        {32004, "Logon Failure: The connection to the server was lost."},
        // A cancelled fetch leaves the user online with no list: say so.
        {32001, "The message list was not fetched."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.box);
        mailbox.reset();
        mailbox = std::make_unique<fakes::FakeMailbox>();
        mailbox->add(message("Ann", "Hi", true));
        // The open succeeds but the first list fetch fails with the case's number; the box depends
        // on that number while the session stays open with an empty list.
        mailbox->failNext(Op::List, c.number, QStringLiteral("The connection to the server was lost."));
        Maildesk *desk = openDesk();
        boxes.clear();
        desk->Logon->trigger();
        EXPECT_EQ(boxes, QStringList(c.box));
        EXPECT_NE(desk->MapiMess->SessionID(), 0);
        EXPECT_EQ(desk->MsgCountLbl->text(), "0 Messages");
        forms::runtime().end();
        forms::runtime().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The first case is repeated on its own so the full state after a failed fetch can be checked.
    mailbox.reset();
    mailbox = std::make_unique<fakes::FakeMailbox>();
    mailbox->add(message("Ann", "Hi", true));
    mailbox->failNext(Op::List, 32004, QStringLiteral("The connection to the server was lost."));
    Maildesk *desk = openDesk();
    boxes.clear();
    desk->Logon->trigger();
    EXPECT_EQ(boxes, QStringList("Logon Failure: The connection to the server was lost."));
    // Online, with the labels true to the (empty) list that was built.
    EXPECT_NE(desk->MapiMess->SessionID(), 0);
    EXPECT_FALSE(desk->Logon->isEnabled());
    EXPECT_TRUE(desk->LogOff->isEnabled());
    EXPECT_TRUE(desk->rMsgList->isEnabled());
    MailLst *list = forms::runtime().loaded<MailLst>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->MList->count(), 0);
    EXPECT_EQ(desk->MsgCountLbl->text(), "0 Messages");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // "Update Message List" then brings the inbox.
    boxes.clear();
    // With the one failure used up, the update fetches the single message.
    desk->rMsgList->trigger();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(list->MList->count(), 1);
    EXPECT_EQ(desk->MsgCountLbl->text(), "1 Messages");
}

TEST_F(LogonTest, AFailedUpdateShowsTheErrorAndKeepsTheList)
{
    mailbox->add(message("Ann", "One", true));
    mailbox->add(message("Bob", "Two", false));
    Maildesk *desk = openDesk();
    desk->Logon->trigger();
    MailLst *list = forms::runtime().loaded<MailLst>();
    ASSERT_NE(list, nullptr);
    // Row 1 being current and its ItemData of -1 are marks that the failed update must keep.
    list->MList->setCurrentRow(1);
    list->setItemData(1, -1);
    const QStringList before = shownLines(list);

    // A third message is added so a successful update visibly differs from the kept list.
    mailbox->add(message("Cy", "Three", true));
    mailbox->failNext(Op::List, 32004, QStringLiteral("The server did not answer."));
    desk->rMsgList->trigger();
    EXPECT_EQ(boxes, QStringList("The server did not answer."));
    EXPECT_EQ(shownLines(list), before);
    EXPECT_EQ(list->MList->currentRow(), 1);
    EXPECT_EQ(list->ItemData(1), -1);
    EXPECT_EQ(desk->MsgCountLbl->text(), "2 Messages");
    EXPECT_EQ(desk->UnreadLbl->text(), " - 1 Unread");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A successful update replaces every line and clears every ItemData.
    boxes.clear();
    desk->rMsgList->trigger();
    EXPECT_TRUE(boxes.isEmpty());
    // After the success Ann and Cy are unread, which gives 2 unread and makes row 0, the first
    // unread line, current.
    ASSERT_EQ(list->MList->count(), 3);
    EXPECT_EQ(list->ItemData(1), 0);
    EXPECT_EQ(list->MList->currentRow(), 0);
    EXPECT_EQ(desk->UnreadLbl->text(), " - 2 Unread");
}

TEST_F(LogonTest, ClosingTheMainWindowSignsOffBeforeItIsDeleted)
{
    mailbox->add(message("Ann", "Hi", true));
    Maildesk *desk = openDesk();
    desk->Logon->trigger();
    ASSERT_NE(desk->MapiSess->SessionID(), 0);
    // Close calls are counted beforehand so only the close made during the main window's unload is
    // measured.
    const int closesBefore = mailbox->calls(Op::Close);
    desk->close();
    // Signed off in the unload, not later in the session's destructor.
    EXPECT_EQ(mailbox->calls(Op::Close), closesBefore + 1);
    // Flushing deferred deletes destroys the main window and its session; an unchanged count shows
    // the destructor did not sign off a second time.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(mailbox->calls(Op::Close), closesBefore + 1);
}
