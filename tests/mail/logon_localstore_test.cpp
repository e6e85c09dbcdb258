// Logon and logoff from the real menu items against the real local store, kept in
// a temporary folder: a fresh user's first sign-on finds the welcome message.
#include "mailfixture.h"

#include "mail/maillst.h"
#include "platform/messaging.h"

#include <QAction>
#include <QPushButton>

using LogonLocalStoreTest = MailFixture;

TEST_F(LogonLocalStoreTest, LogonBuildsTheListAndLogoffClosesEveryMailChildWindow)
{
    auto *launcher = new StandInTopLevel(QStringLiteral("Launcher"));
    Maildesk *desk = openDesk();
    desk->Logon->trigger();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    // A nonzero SessionID marks a live session, and the message control must carry the same ID as
    // the session.
    EXPECT_NE(desk->MapiSess->SessionID(), 0);
    EXPECT_EQ(desk->MapiMess->SessionID(), desk->MapiSess->SessionID());
    MailLst *list = forms::runtime().loaded<MailLst>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    ASSERT_EQ(list->MList->count(), desk->MapiMess->MsgCount());
    ASSERT_GE(list->MList->count(), 1);
    EXPECT_TRUE(list->MList->text(0).startsWith("* ")); // the welcome message is unread
    // Row 0 is current because the welcome message is the first unread line.
    EXPECT_EQ(list->MList->currentRow(), 0);
    EXPECT_EQ(desk->MsgCountLbl->text(), QString::number(list->MList->count()) + " Messages");
    EXPECT_EQ(desk->UnreadLbl->text(), " - " + QString::number(Module1::UnreadCount) + " Unread");
    EXPECT_TRUE(list->showsNewMailIcon());
    EXPECT_FALSE(desk->Logon->isEnabled());
    for (QAction *a : {desk->LogOff, desk->rMsgList, desk->PrintMessage, desk->EditDelete, desk->DispTools})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    for (QPushButton *b : {desk->SendCtl(6), desk->SendCtl(7), desk->SendCtl(8), desk->SendCtl(9), desk->Delete,
                           desk->Next, desk->Previous})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // Two viewers and a composer beside the list; the logoff closes all four, newest first.
    new StandInChild(QStringLiteral("MsgView"));
    new StandInChild(QStringLiteral("MsgView"));
    new StandInChild(QStringLiteral("NewMsg"));
    QStringList closed;
    QObject::connect(&forms::runtime(), &forms::Runtime::formUnloaded, desk,
                     [&](forms::Form *f) { closed << f->formName(); });
    desk->LogOff->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(closed, QStringList({"NewMsg", "MsgView", "MsgView", "MailLst"}));
    // Only the launcher and the main window remain loaded.
    EXPECT_EQ(forms::runtime().loadedForms(), QList<forms::Form *>({launcher, desk}));
    EXPECT_EQ(desk->MapiMess->SessionID(), 0);
    EXPECT_EQ(desk->MsgCountLbl->text(), "Off Line");
    EXPECT_TRUE(desk->UnreadLbl->text().isEmpty());
    EXPECT_TRUE(desk->Logon->isEnabled());
    for (QAction *a : {desk->LogOff, desk->rMsgList, desk->PrintMessage, desk->EditDelete, desk->DispTools})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (QPushButton *b : {desk->SendCtl(6), desk->SendCtl(7), desk->SendCtl(8), desk->SendCtl(9), desk->Delete,
                           desk->Next, desk->Previous})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // ends counts runs of the end handler; a logoff must not end the application.
    EXPECT_EQ(ends, 0);

    // The next logon makes a fresh list window.
    desk->Logon->trigger();
    EXPECT_NE(forms::runtime().loaded<MailLst>(), nullptr);
    // A different pointer shows the old list window was destroyed and a new one built rather than
    // reused.
    EXPECT_NE(forms::runtime().loaded<MailLst>(), list);
}

TEST_F(LogonLocalStoreTest, ExitWhileOnlineSignsOffFirst)
{
    Maildesk *desk = openDesk();
    desk->Logon->trigger();
    ASSERT_NE(desk->MapiSess->SessionID(), 0);
    qint32 sessionAtEnd = -1;
    // The handler records the session ID at the moment the application ends, so a 0 there shows
    // Exit signed off first.
    forms::runtime().setEndHandler([&] {
        ++ends;
        sessionAtEnd = desk->MapiSess->SessionID();
    });
    desk->Exit->trigger();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(sessionAtEnd, 0);
    // Exit unloads every form, the main window included.
    EXPECT_TRUE(forms::runtime().loadedForms().isEmpty());
}
