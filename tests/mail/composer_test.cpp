// The composer: its controls, resizing, attaching, options, the address book, and
// sending (success, failure and retry, two composers, a cancel).
#include "composerfixture.h"

#include "mail/linepanel.h"
#include "mail/mailoptfrm.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using forms::twips;
using platform::MapiMessages;

namespace {

using ComposerTest = ComposerFixture;

TEST_F(ComposerTest, ControlsStandAtTheirPlacesWithTipsAndAccessKeys)
{
    addMessage(QStringLiteral("Received"));
    logon();
    NewMsg *c = compose();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->windowTitle(), ""); // a new message's empty subject
    // Rectangles are in twips as left, top, width and height; every button is 570 tall at top 120,
    // and from Check Names on the left edges step by 600 (660, 1260, 1860, 2460).
    const struct {
        QPushButton *button;
        QRect place;
        const char *tip;
    } buttons[] = {
        {c->Send, forms::twipsRect(120, 120, 555, 570), "Send This Message"},
        {c->ChkNames, forms::twipsRect(660, 120, 615, 570), "Check Names"},
        {c->Attach, forms::twipsRect(1260, 120, 615, 570), "Attach a File"},
        {c->CompOpt, forms::twipsRect(1860, 120, 615, 570), "Options"},
        {c->CompAdd, forms::twipsRect(2460, 120, 615, 570), "Address"},
    };
    // Streaming the tip after a check labels a failure with the button it concerns, and each
    // button must sit in the Picture2 toolbar panel and carry a non-null icon.
    for (const auto &b : buttons) {
        EXPECT_EQ(b.button->parentWidget(), c->Picture2);
        EXPECT_EQ(b.button->geometry(), b.place) << b.tip;
        EXPECT_EQ(b.button->toolTip(), b.tip);
        EXPECT_FALSE(b.button->icon().isNull()) << b.tip;
    }
    // Picture1 starts exactly where the 735-twip toolbar ends, so the two panels stack with no gap
    // or overlap; its 1170 height puts its bottom at 735 + 1170 = 1905 twips.
    EXPECT_EQ(c->Picture2->height(), twips(735));
    EXPECT_EQ(c->Picture1->geometry().top(), twips(735));
    EXPECT_EQ(c->Picture1->height(), twips(1170));
    // The three header rows are 360 twips apart (180, 540, 900) and every box shares left edge 900
    // and size 4995 by 285.
    const struct {
        QLabel *label;
        QLineEdit *box;
        const char *caption;
        int top;
    } rows[] = {{c->Label3, c->txtTo, "&To:", 180}, {c->Label4, c->txtcc, "&Cc:", 540}, {c->Label5, c->txtsubject, "Subj&ect:", 900}};
    for (const auto &r : rows) {
        EXPECT_EQ(r.label->text(), r.caption);
        // The buddy link is what lets the & mnemonic in a caption move focus to its box rather
        // than to the label itself.
        EXPECT_EQ(r.label->buddy(), r.box);
        EXPECT_EQ(r.box->geometry(), forms::twipsRect(900, r.top, 4995, 285)) << r.caption;
        EXPECT_FALSE(r.box->isReadOnly());
    }
    // The body starts at 1950 twips, 45 below the header panel's bottom at 1905.
    EXPECT_EQ(c->txtNoteText->y(), twips(1950));
    EXPECT_FALSE(c->txtNoteText->isReadOnly());
    // The access keys, also Alt+E which the main window's Edit menu has too.
    desk->activateWindow();
    // Key clicks reach the mnemonics only once the window is really active, so the test waits for
    // activation before pressing any.
    ASSERT_TRUE(QTest::qWaitForWindowActive(desk));
    c->txtTo->setFocus();
    // Alt+E must reach the composer's Subj&ect label rather than the main window's Edit menu,
    // which uses the same letter; focus in txtsubject shows the composer took it.
    QTest::keyClick(c->txtTo, Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), c->txtsubject);
    // Alt+C and then Alt+T are each pressed from a different box, so each mnemonic must work
    // whichever box holds focus.
    QTest::keyClick(c->txtsubject, Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), c->txtcc);
    QTest::keyClick(c->txtcc, Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), c->txtTo);

    // Resizing: the body fills the rest, the header boxes keep their widths, the rules
    // follow the panels' widths.
    c->resize(700, 400);
    // Processing events lets any deferred layout or resize handling run before geometries are
    // read.
    QCoreApplication::processEvents();
    EXPECT_EQ(c->txtNoteText->width(), c->content->width());
    // The body fills the content area below its fixed top, so its height is the content height
    // minus the 1950-twip offset.
    EXPECT_EQ(c->txtNoteText->height(), c->content->height() - twips(1950));
    // The header boxes keep their 4995-twip width whatever the window width.
    EXPECT_EQ(c->txtTo->width(), twips(4995));
    // TopLine2 belongs to the toolbar panel and TopLine(0) and TopLine(1) to the header panel;
    // after the resize each must end at its own panel's right edge.
    EXPECT_EQ(c->TopLine2().x2(), c->Picture2->width());
    EXPECT_EQ(c->TopLine(0).x2(), c->Picture1->width());
    EXPECT_EQ(c->TopLine(1).x2(), c->Picture1->width());
    EXPECT_EQ(c->Picture1->width(), c->content->width());
    // Activating it makes the compose buffer current.
    desk->MapiMess->setMsgIndex(0);
    // Clearing the active subwindow first makes the next call a real change of activation, so the
    // handler runs even if c was already active.
    desk->mdiArea->setActiveSubWindow(nullptr);
    desk->mdiArea->setActiveSubWindow(c);
    // The 0 set above becomes -1, the compose buffer, only if activating the composer ran its
    // handler.
    EXPECT_EQ(desk->MapiMess->MsgIndex(), -1);
}

TEST_F(ComposerTest, AttachAsksWithItsTitleAndFilterAndACancelAttachesNothing)
{
    logon();
    NewMsg *c = compose();
    // With the next dialog scripted to cancel, the first click must show the dialog exactly once
    // and attach nothing.
    files->cancel();
    c->Attach->click();
    ASSERT_EQ(files->shown().size(), 1);
    EXPECT_EQ(files->shown().at(0).dialogTitle, "Attach");
    // The filter is a pipe-separated list of description and pattern pairs: all files first, then
    // text files.
    EXPECT_EQ(files->shown().at(0).filter, "All Files(*.*)|*.*|Text Files(*.txt)|*.txt");
    EXPECT_TRUE(c->attachments().isEmpty());
    // Each pickFile answers the next dialog with the given path, so two clicks give two
    // attachments in click order.
    files->pickFile(file("one.txt", "1"));
    c->Attach->click();
    files->pickFile(file("two.bin", "2"));
    c->Attach->click();
    ASSERT_EQ(c->attachments().size(), 2);
    EXPECT_EQ(c->attachments().at(0).name, "one.txt");
    EXPECT_EQ(c->attachments().at(1).name, "two.bin");
    EXPECT_TRUE(c->attachments().at(1).path.endsWith("/two.bin"));
    // Positions follow the attach order, counting from 0.
    EXPECT_EQ(c->attachments().at(0).position, 0);
    EXPECT_EQ(c->attachments().at(1).position, 1);
    EXPECT_EQ(c->attachments().at(1).type, 0);
    // A cancelled dialog is silent: no message box at all.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(ComposerTest, SendDeliversSubjectBodyAttachmentsAndClosesTheComposer)
{
    logon();
    NewMsg *c = compose();
    files->pickFile(file("one.txt", "first"));
    c->Attach->click();
    files->pickFile(file("two.txt", "second"));
    c->Attach->click();
    QTest::keyClicks(c->txtTo, "bob@example.org");
    QTest::keyClicks(c->txtsubject, "Hello");
    QTest::keyClicks(c->txtNoteText, "Dear Bob");
    // ReturnReceipt set to 1 must come out as receiptRequested in what is sent; TearDown sets it
    // back to 0.
    Module1::ReturnReceipt = 1;
    // The count before sending is kept so the list can be shown to be unchanged afterwards.
    const int lines = list->MList->count();
    c->Send->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    // An empty composers() means the composer form was unloaded once the send succeeded.
    EXPECT_TRUE(composers().isEmpty());
    EXPECT_EQ(list->MList->count(), lines);
    // The one List call is the logon's own fetch; a second would mean the send reloaded the inbox.
    EXPECT_EQ(mailbox->calls(fakes::Op::List), 1); // the list is not reloaded
    ASSERT_EQ(mailbox->sent().size(), 1);
    const messaging::OutgoingMessage sent = mailbox->sent().at(0);
    EXPECT_EQ(sent.subject, "Hello");
    EXPECT_EQ(sent.text, "Dear Bob"); // the placeholders are not sent as text
    EXPECT_TRUE(sent.receiptRequested);
    ASSERT_EQ(sent.recipients.size(), 1);
    EXPECT_EQ(sent.recipients.at(0).address, "bob@example.org");
    ASSERT_EQ(sent.attachments.size(), 2);
    EXPECT_EQ(sent.attachments.at(0).name, "one.txt");
    EXPECT_EQ(sent.attachments.at(0).content, "first");
    EXPECT_EQ(sent.attachments.at(1).content, "second");
}

TEST_F(ComposerTest, AFailedSendKeepsEverythingAndARetryAddsNoStars)
{
    logon();
    NewMsg *c = compose();
    files->pickFile(file("one.txt", "first"));
    c->Attach->click();
    c->txtTo->setText("bob@example.org");
    c->txtNoteText->setPlainText("My text");
    // Only the next Send fails; the box must carry the send error with its number, and the
    // composer must stay loaded with its boxes intact so the user can retry.
    mailbox->failNext(fakes::Op::Send, messaging::errc::SendFailure, "The server refused.");
    c->Send->click();
    ASSERT_EQ(boxes, QStringList({"An error occurred during a send:  32012"}));
    ASSERT_EQ(composers(), QList<NewMsg *>({c}));
    EXPECT_EQ(c->txtNoteText->toPlainText(), "My text");
    EXPECT_EQ(c->txtTo->text(), "bob@example.org");

    // An unknown name stops the send before it goes out, with the same message.
    c->txtcc->setText("Nobody Known");
    // The send count stays at 1, so the name check stops the send before it reaches the mailbox,
    // even though the box uses the same wording with another number.
    c->Send->click();
    EXPECT_EQ(boxes.last(), "An error occurred during a send:  32005");
    EXPECT_EQ(mailbox->calls(fakes::Op::Send), 1);
    // Clearing Cc removes the unknown name so the retry can succeed.
    c->txtcc->clear();

    // The retry from the keyboard: Ctrl+Enter in the body.
    desk->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(desk));
    c->txtNoteText->setFocus();
    // Ctrl+Return in the body sends like the Send button; the box count staying at 2 means no new
    // error, and the one sent message carries the body unchanged.
    QTest::keyClick(c->txtNoteText, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_TRUE(composers().isEmpty());
    ASSERT_EQ(mailbox->sent().size(), 1);
    EXPECT_EQ(mailbox->sent().at(0).text, "My text");
    EXPECT_EQ(mailbox->sent().at(0).attachments.size(), 1);
}

TEST_F(ComposerTest, ACancelInTheProgressWindowSendsNothingAndSaysNothing)
{
    logon();
    NewMsg *c = compose();
    c->txtTo->setText("bob@example.org");
    c->txtNoteText->setPlainText("Kept");
    // hold keeps the send pending, so the progress window stays up long enough for the modal
    // handler to press its cancel button.
    mailbox->hold(fakes::Op::Send);
    // whenModal polls every 10 ms for the active modal named messagingProgress and clicks the
    // first push button it finds there.
    whenModal("messagingProgress", [](QWidget *w) {
        if (auto *cancel = w->findChild<QPushButton *>())
            cancel->click();
    });
    c->Send->click();
    // Releasing the held send after the cancel must deliver nothing: sent() stays empty and no box
    // appears.
    mailbox->release();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(composers(), QList<NewMsg *>({c}));
    EXPECT_EQ(c->txtNoteText->toPlainText(), "Kept");
    EXPECT_TRUE(mailbox->sent().isEmpty());
}

TEST_F(ComposerTest, TwoComposersEachSendTheirOwnAttachments)
{
    logon();
    NewMsg *first = compose();
    files->pickFile(file("first.txt", "1"));
    first->Attach->click();
    first->txtTo->setText("one@example.org");
    NewMsg *second = compose();
    ASSERT_NE(first, second);
    files->pickFile(file("second.txt", "2"));
    second->Attach->click();
    files->pickFile(file("third.txt", "3"));
    second->Attach->click();
    second->txtTo->setText("two@example.org");

    // Making first active before its Send checks that each composer sends its own attachments, not
    // those of whichever composer is current.
    desk->mdiArea->setActiveSubWindow(first);
    first->Send->click();
    // second is sent while it is not the active window, and its two attachments must still be its
    // own.
    second->Send->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(mailbox->sent().size(), 2);
    EXPECT_EQ(mailbox->sent().at(0).recipients.at(0).address, "one@example.org");
    ASSERT_EQ(mailbox->sent().at(0).attachments.size(), 1);
    EXPECT_EQ(mailbox->sent().at(0).attachments.at(0).name, "first.txt");
    EXPECT_EQ(mailbox->sent().at(1).recipients.at(0).address, "two@example.org");
    ASSERT_EQ(mailbox->sent().at(1).attachments.size(), 2);
    EXPECT_EQ(mailbox->sent().at(1).attachments.at(1).name, "third.txt");
}

TEST_F(ComposerTest, OptionsOpensTheMessagePage)
{
    logon();
    NewMsg *c = compose();
    bool onMessagePage = false;
    // The options dialog is modal, so a zero-delay timer inspects it from inside its event loop;
    // the check and the Cancel click must happen there, or the click below would not return.
    QTimer::singleShot(0, [&] {
        auto *dialog = forms::runtime().loaded<MailOptFrm>();
        ASSERT_NE(dialog, nullptr);
        onMessagePage = dialog->MessageOption->isVisible() && !dialog->GeneralOption->isVisible();
        dialog->CancelBt->click();
    });
    c->CompOpt->click();
    // The page number recorded in Module1 must agree with the Message page being the visible one.
    EXPECT_EQ(Module1::OptionsPage, 2);
    EXPECT_TRUE(onMessagePage);
}

TEST_F(ComposerTest, AddressAndShowAddressBookFillTheComposerBoxes)
{
    logon();
    // The entry goes into the signed-on profile's address book before the composer opens.
    addToAddressBook(QStringLiteral("Alice Archer"), QStringLiteral("alice@example.org"));
    NewMsg *c = compose();
    c->txtTo->setText("alice");
    // Address: the typed names go into the book's To list; cancelling changes nothing.
    QStringList shownTo;
    // This handler only reads the To list and rejects the dialog, so Address must leave the typed
    // "alice" untouched.
    whenModal("messagingAddressBook", [&](QWidget *w) {
        auto *to = w->findChild<QListWidget *>("toList");
        for (int i = 0; to && i < to->count(); ++i)
            shownTo << to->item(i)->text();
        QDialog *d = qobject_cast<QDialog *>(w);
        d->reject();
    });
    c->CompAdd->click();
    // The one typed name becomes one To entry.
    EXPECT_EQ(shownTo.size(), 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(c->txtTo->text(), "alice");

    // Show Address Book: picking an entry into To writes the composer's boxes.
    whenModal("messagingAddressBook", [&](QWidget *w) {
        auto *entries = w->findChild<QListWidget *>("entryList");
        auto *to = w->findChild<QListWidget *>("toList");
        // The To list is cleared first so only the chosen entry ends up in it; the loop selects
        // the row starting with the entry's name, and the To button moves it across.
        to->clear();
        for (int i = 0; i < entries->count(); ++i)
            if (entries->item(i)->text().startsWith("Alice Archer"))
                entries->setCurrentRow(i);
        w->findChild<QPushButton *>("toButton")->click();
        qobject_cast<QDialog *>(w)->accept();
    });
    desk->ShowAB->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    // Accepting writes the entry's display name into the composer's To box, replacing "alice".
    EXPECT_EQ(c->txtTo->text(), "Alice Archer");
}

TEST_F(ComposerTest, ShowAddressBookReportsAFailureAndACancelIsSilent)
{
    Maildesk *d = openDesk();
    EXPECT_TRUE(d->ShowAB->isEnabled());
    // Without a session the address book cannot open; only the box's prefix and suffix are fixed,
    // so only those are checked.
    d->ShowAB->trigger(); // not signed on
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.at(0).startsWith("Error: ")) << boxes.at(0).toStdString();
    EXPECT_TRUE(boxes.at(0).endsWith(" occurred trying to show the Address Book"));
    boxes.clear();
    logon();
    // Once signed on, a rejected dialog counts as a cancel and shows no box.
    whenModal("messagingAddressBook", [](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    desk->ShowAB->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

} // namespace
