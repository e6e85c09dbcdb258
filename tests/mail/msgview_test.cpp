// The message viewer: filling it, the unread mark and label, the attachment strip,
// minimum heights, read-only fields, activation, closing, and the list's remap.
#include "mailfixture.h"

#include "mail/maillst.h"
#include "mail/msgview.h"
#include "platform/messaging.h"
#include "support/fakemailengine.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using forms::twips;

namespace {

class MsgViewTest : public FakeMailFixture
{
protected:
    // Gives each message the same sender and a To, Cc, To recipient list. The To box must then
    // gather Bob and Di across the Cc entry, giving "Bob;Di", while the Cc box shows only Cy.
    // Attachments are named file0.txt, file1.txt and so on, each one byte long. The returned uid
    // is what later identifies a message once list indexes have moved.
    quint32 add(const QString &subject, bool unread, int attachments = 0, const QString &text = QStringLiteral("Body"))
    {
        fakes::FakeMessage m;
        m.fromName = QStringLiteral("Ann Sender");
        m.fromAddress = QStringLiteral("ann@example.org");
        m.subject = subject;
        m.text = text;
        m.unread = unread;
        m.recipients = {{messaging::RecipientType::To, QStringLiteral("Bob"), QStringLiteral("bob@example.org")},
                        {messaging::RecipientType::Cc, QStringLiteral("Cy"), QStringLiteral("cy@example.org")},
                        {messaging::RecipientType::To, QStringLiteral("Di"), QStringLiteral("di@example.org")}};
        for (int i = 0; i < attachments; ++i)
            m.attachments.append({QStringLiteral("file%1.txt").arg(i), QByteArray("x")});
        return mailbox->add(m);
    }
    void logon()
    {
        logOn(QSize(1000, 800));
        ASSERT_NE(list, nullptr);
    }
    // Double-clicks a line as the user does (Enter on the current line).
    MsgView *open(int line)
    {
        list->MList->setCurrentRow(line);
        list->MList_DBLClick();
        return viewers().isEmpty() ? nullptr : viewers().last();
    }
    // Picks the viewers out of every loaded form by dynamic_cast. The list keeps the runtime's
    // order, which the tests here treat as the order of opening.
    static QList<MsgView *> viewers()
    {
        QList<MsgView *> out;
        for (forms::Form *f : forms::runtime().loadedForms())
            if (auto *v = dynamic_cast<MsgView *>(f))
                out.append(v);
        return out;
    }
    // The body is expected to fill the content area below its own top, less the strip when the
    // strip shows. For example, content 600 high with the body at y 150 and a visible 90-high
    // strip gives 600 - 150 - 90 = 360.
    int bodyHeightWanted(MsgView *v) const
    {
        return v->content->height() - v->txtNoteText->y() - (v->AttachWin->isHidden() ? 0 : v->AttachWin->height());
    }

};

} // namespace

// The second message's subject and body hold markup and an entity, and each must appear character
// for character. That shows the fields take plain text. Tag holds the line index, opening the
// viewer marks the line with ItemData -1, and with no attachments the strip stays hidden.
TEST_F(MsgViewTest, ShowsTheMessageAsPlainTextWithItsIndexInTag)
{
    add(QStringLiteral("Read me"), false);
    add(QStringLiteral("<b>Tags</b> & more"), false, 0, QStringLiteral("<p>Hello &amp; <i>welcome</i></p>\nline 2"));
    logon();
    MsgView *v = open(1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->windowTitle(), QStringLiteral("<b>Tags</b> & more"));
    EXPECT_EQ(v->Tag(), QStringLiteral("1"));
    EXPECT_EQ(v->txtFrom->text(), QStringLiteral("Ann Sender"));
    EXPECT_EQ(v->txtDate->text(), QStringLiteral("Tuesday, March 2, 1999, 3:05PM"));
    EXPECT_EQ(v->txtTo->text(), QStringLiteral("Bob;Di"));
    EXPECT_EQ(v->txtcc->text(), QStringLiteral("Cy"));
    EXPECT_EQ(v->txtsubject->text(), QStringLiteral("<b>Tags</b> & more"));
    EXPECT_EQ(v->txtNoteText->toPlainText(), QStringLiteral("<p>Hello &amp; <i>welcome</i></p>\nline 2"));
    EXPECT_EQ(list->ItemData(1), -1);
    EXPECT_EQ(desk->mdiArea->currentSubWindow(), v);
    EXPECT_TRUE(v->AttachWin->isHidden());
}

// Messages 0 to 2 are unread and 3 is read, so the count starts at 3. Each step shows a line in
// the one viewer and checks the line text, the count, the label and the icon. Reading a read line,
// or one already read, leaves the count where it was. Only clearing the last unread line empties
// the label and drops the new-mail icon.
TEST_F(MsgViewTest, ReadingClearsTheUnreadMarkInTheListOnly)
{
    add(QStringLiteral("one"), true);
    add(QStringLiteral("two"), true);
    add(QStringLiteral("three"), true);
    add(QStringLiteral("old"), false);
    logon();
    ASSERT_EQ(Module1::UnreadCount, 3);
    const struct {
        int line;
        int unread;
        QString label;
        bool newMailIcon;
    } steps[] = {
        {0, 2, QStringLiteral("2 Unread"), true},
        {3, 2, QStringLiteral("2 Unread"), true}, // a read message changes nothing
        {0, 2, QStringLiteral("2 Unread"), true}, // nor one read already
        {1, 1, QStringLiteral("1 Unread"), true},
        {2, 0, QString(), false},                 // the last one: empty label, no-new-mail icon
    };
    for (const auto &s : steps) {
        const QString before = list->MList->text(s.line);
        MsgView *v = viewers().isEmpty() ? nullptr : viewers().first();
        // Only the first step opens a viewer. Every later step refills that same viewer through
        // DisplayMessage, which is why exactly one viewer exists at the end.
        if (v) // the same viewer is reused for each message
            Module1::DisplayMessage(s.line, v);
        else
            open(s.line);
        // Reading turns a leading '*' into a space and keeps the rest of the line. A line without
        // the star must come back unchanged.
        EXPECT_EQ(list->MList->text(s.line), before.startsWith(u'*') ? u' ' + before.mid(1) : before) << s.line;
        EXPECT_EQ(Module1::UnreadCount, s.unread) << s.line;
        EXPECT_EQ(desk->UnreadLbl->text(), s.label) << s.line;
        EXPECT_EQ(list->showsNewMailIcon(), s.newMailIcon) << s.line;
    }
    EXPECT_EQ(viewers().size(), 1);
    // The service's read flag stays as it was: the server does not learn of the reading.
    EXPECT_FALSE(mailbox->readFlagWritten());
    // The list is fetched once, at logon, so reading a message never reloads it.
    EXPECT_EQ(mailbox->calls(fakes::Op::List), 1);
}

// Message 0 has one attachment, message 1 none and message 2 three, and all are shown in one
// viewer at a fixed size. The strip's visibility, count label and entries follow the attachments.
// The body takes the full width and the height left over, so it grows by exactly the strip's
// height when the strip hides.
TEST_F(MsgViewTest, TheStripFollowsTheAttachmentsAndTheBodyTakesTheRest)
{
    add(QStringLiteral("one file"), false, 1);
    add(QStringLiteral("none"), false, 0);
    add(QStringLiteral("three files"), false, 3);
    logon();
    MsgView *v = open(0);
    ASSERT_NE(v, nullptr);
    v->showNormal();
    v->resize(twips(6210), twips(4380));
    EXPECT_FALSE(v->AttachWin->isHidden());
    EXPECT_EQ(v->NumAtt->text(), QStringLiteral("1 Files"));
    ASSERT_EQ(v->aList->count(), 1);
    EXPECT_EQ(v->aList->item(0)->text(), QStringLiteral("file0.txt (Data File)"));
    EXPECT_EQ(v->txtNoteText->height(), bodyHeightWanted(v));
    EXPECT_EQ(v->txtNoteText->width(), v->content->width());
    const int withStrip = v->txtNoteText->height();

    Module1::DisplayMessage(1, v);
    EXPECT_TRUE(v->AttachWin->isHidden());
    EXPECT_EQ(v->aList->count(), 0);
    // Hiding the strip leaves its label alone, so the text from the previous message stays.
    EXPECT_EQ(v->NumAtt->text(), QStringLiteral("1 Files")); // keeps its old text
    EXPECT_EQ(v->txtNoteText->height(), withStrip + v->AttachWin->height());

    Module1::DisplayMessage(2, v);
    EXPECT_FALSE(v->AttachWin->isHidden());
    EXPECT_EQ(v->NumAtt->text(), QStringLiteral("3 Files"));
    EXPECT_EQ(v->aList->count(), 3);
    EXPECT_EQ(v->aList->item(2)->text(), QStringLiteral("file2.txt (Data File)"));
    EXPECT_EQ(v->txtNoteText->height(), withStrip);
}

// In the normal state a resize below the minimum is clamped. The minimum is 3700 twips when the
// strip shows, and that figure less the strip's height when it is hidden. In the maximised state
// inside a small main window the viewer keeps its smaller height even after a new layout. There
// the body's height must stay at zero or above.
TEST_F(MsgViewTest, MinimumHeightsHoldInTheNormalStateOnly)
{
    add(QStringLiteral("with"), false, 1);
    add(QStringLiteral("without"), false, 0);
    logon();
    MsgView *v = open(0);
    ASSERT_NE(v, nullptr);
    v->showNormal();
    v->resize(v->width(), twips(2000));
    EXPECT_EQ(v->height(), twips(3700));
    EXPECT_EQ(v->txtNoteText->height(), bodyHeightWanted(v));

    Module1::DisplayMessage(1, v);
    v->resize(v->width(), twips(2000));
    EXPECT_EQ(v->height(), twips(3700) - v->AttachWin->height()); // 2875 at the design height
    EXPECT_EQ(v->txtNoteText->height(), bodyHeightWanted(v));
    v->resize(v->width(), twips(5000)); // taller is fine
    EXPECT_EQ(v->height(), twips(5000));

    // Maximised in a small main window: never heightened; the body shrinks to nothing
    // rather than below it.
    desk->resize(500, 300);
    Module1::DisplayMessage(0, v);
    v->showMaximized();
    QCoreApplication::processEvents();
    const int maximised = v->height();
    EXPECT_LT(maximised, twips(3700));
    Module1::LayoutViewer(v);
    EXPECT_EQ(v->height(), maximised);
    EXPECT_GE(v->txtNoteText->height(), 0);
}

// Typed characters, Backspace, Return and Delete must leave every header box and the body as they
// were. This shows all six fields are read-only.
TEST_F(MsgViewTest, TypingChangesNoField)
{
    add(QStringLiteral("Subject"), false);
    logon();
    MsgView *v = open(0);
    ASSERT_NE(v, nullptr);
    const QString body = v->txtNoteText->toPlainText();
    for (QLineEdit *box : {v->txtFrom, v->txtDate, v->txtTo, v->txtcc, v->txtsubject}) {
        const QString before = box->text();
        box->setFocus();
        QTest::keyClicks(box, QStringLiteral("typed"));
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(box->text(), before) << box->objectName().toStdString();
    }
    v->txtNoteText->setFocus();
    QTest::keyClicks(v->txtNoteText, QStringLiteral("typed"));
    QTest::keyClick(v->txtNoteText, Qt::Key_Return);
    QTest::keyClick(v->txtNoteText, Qt::Key_Delete);
    EXPECT_EQ(v->txtNoteText->toPlainText(), body);
}

TEST_F(MsgViewTest, ActivationMakesItsMessageCurrentAndClosingClearsTheMark)
{
    for (int i = 0; i < 3; ++i)
        add(QStringLiteral("Message %1").arg(i), false);
    logon();
    MsgView *first = open(0);
    MsgView *third = open(2);
    ASSERT_TRUE(first && third && first != third);
    EXPECT_EQ(list->MList->currentRow(), 2);

    desk->mdiArea->setActiveSubWindow(first);
    EXPECT_EQ(list->MList->currentRow(), 0);
    EXPECT_EQ(desk->MapiMess->MsgIndex(), 0);
    EXPECT_EQ(list->ItemData(0), -1);
    EXPECT_FALSE(desk->Previous->isEnabled());

    // A second double-click on a shown line brings its viewer forward: no new one.
    list->MList->setCurrentRow(2);
    list->MList_DBLClick();
    EXPECT_EQ(viewers().size(), 2);
    EXPECT_EQ(desk->mdiArea->currentSubWindow(), third);

    // Closing the viewer of line 0 clears its mark; a double-click opens a new one.
    first->close();
    EXPECT_EQ(viewers().size(), 1);
    EXPECT_EQ(list->ItemData(0), 0);
    MsgView *again = open(0);
    EXPECT_EQ(viewers().size(), 2);
    EXPECT_EQ(again->Tag(), QStringLiteral("0"));
}

// The fake hands out consecutive uids, so B, C and D are a+1, c = a+2 and c+1. After A and C are
// removed the list holds B and D, D's viewer moves to Tag 1, and A's and C's viewers get Tag -1.
// Delete from C's viewer must then remove nothing. Delete from D's viewer must remove uid c+1, D
// itself, rather than whatever stands at D's old index 3.
TEST_F(MsgViewTest, AfterAnUpdateEachViewerFollowsItsMessage)
{
    const quint32 a = add(QStringLiteral("A"), false);
    add(QStringLiteral("B"), false);
    const quint32 c = add(QStringLiteral("C"), false);
    add(QStringLiteral("D"), false);
    logon();
    MsgView *showsA = open(0);
    MsgView *showsD = open(3);
    MsgView *showsC = open(2);
    ASSERT_EQ(viewers().size(), 3);

    // Another client removes A and C; the list is rebuilt and the indexes move.
    mailbox->removeElsewhere(a);
    mailbox->removeElsewhere(c);
    desk->rMsgList->trigger();
    ASSERT_EQ(list->MList->count(), 2);
    EXPECT_EQ(showsD->Tag(), QStringLiteral("1"));
    EXPECT_EQ(list->ItemData(1), -1);
    EXPECT_EQ(showsA->Tag(), QStringLiteral("-1"));
    EXPECT_EQ(showsC->Tag(), QStringLiteral("-1"));
    EXPECT_TRUE(showsC->windowTitle().endsWith(QStringLiteral("(no longer in the Inbox)")));

    // Delete from a viewer whose message is gone removes nothing.
    desk->mdiArea->setActiveSubWindow(showsC);
    desk->Delete->click();
    EXPECT_TRUE(mailbox->deletedUids().isEmpty());
    EXPECT_EQ(list->MList->count(), 2);

    // Delete from the viewer of D removes D, not what now stands at D's old index.
    desk->mdiArea->setActiveSubWindow(showsD);
    desk->Delete->click();
    ASSERT_EQ(mailbox->deletedUids().size(), 1);
    EXPECT_EQ(mailbox->deletedUids().first(), c + 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

// The held fetch keeps open() waiting until the timer releases it. The timer checks that the
// viewer is already visible, with its subject filled in and its body still empty. The body is
// 20000 lines, each ending in a newline, which gives 20001 blocks: the last block is the empty one
// after the final newline.
TEST_F(MsgViewTest, ALargeBodyFillsInBehindTheProgressWindowAfterTheHeader)
{
    add(QStringLiteral("Big"), false, 1, QStringLiteral("a line of the body\n").repeated(20000));
    logon();
    mailbox->hold(fakes::Op::Fetch);
    bool headerSeen = false;
    QTimer::singleShot(50, [&] {
        for (MsgView *v : viewers())
            headerSeen = v->isVisible() && v->txtsubject->text() == QLatin1String("Big")
                         && v->txtNoteText->toPlainText().isEmpty();
        mailbox->release();
    });
    MsgView *v = open(0);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(headerSeen);
    EXPECT_EQ(v->txtNoteText->blockCount(), 20001);
    EXPECT_FALSE(v->AttachWin->isHidden());
}

// A fetch that fails with a network error must leave no viewer and one message box with the
// server's text. The line keeps its '*' and ItemData 0, and the unread count stays at 1.
TEST_F(MsgViewTest, AFailedFetchClosesTheNewViewerAndSaysWhy)
{
    add(QStringLiteral("one"), true);
    logon();
    mailbox->failNext(fakes::Op::Fetch, messaging::errc::NetworkFailure, QStringLiteral("The connection was lost."));
    open(0);
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("The connection was lost.")});
    EXPECT_EQ(list->ItemData(0), 0);
    EXPECT_TRUE(list->MList->text(0).startsWith(u'*'));
    EXPECT_EQ(Module1::UnreadCount, 1);
}

// Types 0, 1 and 2 each get their own wording. Any other value, 3 and -1 included, falls to the
// unknown-type text.
TEST(ViewerText, AttachmentTypesAreDescribed)
{
    EXPECT_EQ(Module1::AttachmentDescription(0), QStringLiteral(" (Data File)"));
    EXPECT_EQ(Module1::AttachmentDescription(1), QStringLiteral(" (Embedded OLE Object)"));
    EXPECT_EQ(Module1::AttachmentDescription(2), QStringLiteral(" (Static OLE Object)"));
    EXPECT_EQ(Module1::AttachmentDescription(3), QStringLiteral(" (Unknown attachment type)"));
    EXPECT_EQ(Module1::AttachmentDescription(-1), QStringLiteral(" (Unknown attachment type)"));
}

// Three viewers are open, one showing an unread message, when Log Off runs. It must close them all
// and the list form too, without a single message box, and the message count label must read "Off
// Line".
TEST_F(MsgViewTest, LogoffClosesEveryViewerQuietly)
{
    for (int i = 0; i < 3; ++i)
        add(QStringLiteral("Message %1").arg(i), i == 1);
    logon();
    open(0);
    open(1);
    MsgView *last = open(2);
    desk->mdiArea->setActiveSubWindow(last);
    desk->LogOff->trigger();
    EXPECT_TRUE(viewers().isEmpty());
    EXPECT_EQ(forms::runtime().loaded<MailLst>(), nullptr);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_EQ(desk->MsgCountLbl->text(), QStringLiteral("Off Line"));
}
