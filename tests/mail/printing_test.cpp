// Printing messages and choosing fonts, against the recording printer, the scripted
// common dialog and the in-memory mailbox: what is drawn, in which order, in how many
// jobs, and what the font commands change.
#include "mailfixture.h"

#include "mail/dropimage.h"
#include "mail/maillst.h"
#include "mail/msgview.h"
#include "mail/printing.h"
#include "platform/commondialog.h"
#include "platform/messaging.h"
#include "support/fakecommondialog.h"
#include "support/fakemailengine.h"
#include "support/fakeprinter.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Builds a read message with the given sender, subject and text, always with the same three
// recipients; the Cc entry sits between the two To entries, so a printed "To:" line must gather To
// names across it, giving "Bob Baker;Cy Cole".
fakes::FakeMessage message(const QString &from, const QString &subject, const QString &text)
{
    fakes::FakeMessage m;
    m.fromName = from;
    m.subject = subject;
    m.text = text;
    m.unread = false;
    m.recipients = {{messaging::RecipientType::To, QStringLiteral("Bob Baker"), QStringLiteral("bob@example.org")},
                    {messaging::RecipientType::Cc, QStringLiteral("Dee Dale"), QStringLiteral("dee@example.org")},
                    {messaging::RecipientType::To, QStringLiteral("Cy Cole"), QStringLiteral("cy@example.org")}};
    return m;
}

} // namespace

// Each test starts logged on with four messages in the list, the recording printer and the
// scripted common dialog; Ben Brook's message has an empty body, which the job tests rely on.
class MessagePrintingTest : public FakeMailFixture
{
protected:
    void SetUp() override
    {
        FakeMailFixture::SetUp();
        printer = fakes::FakePrinter::install();
        dialogs = fakes::FakeCommonDialog::install();
        mailbox->add(message(QStringLiteral("Ann Archer"), QStringLiteral("First"), QStringLiteral("Hi there")));
        mailbox->add(message(QStringLiteral("Ben Brook"), QStringLiteral("Second"), QString()));
        mailbox->add(message(QStringLiteral("Cat Crane"), QStringLiteral("Third"), QStringLiteral("Three")));
        mailbox->add(message(QStringLiteral("Dan Drake"), QStringLiteral("Fourth"), QStringLiteral("Four")));
        logOn(QSize(900, 700));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->MList->count(), 4);
        // Cleared after logging on, so a test's expectations see only what its own actions draw.
        printer->clear();
    }
    void TearDown() override
    {
        FakeMailFixture::TearDown();
        // Reset after the fixture's own teardown, so no later test finds this test's printer or
        // dialog presenter still installed.
        platform::setPrinter(nullptr);
        platform::setCommonDialogPresenter(nullptr);
    }

    // Creates a StandInChild with the given name and Tag and makes it the active subwindow, so the
    // desk's commands act on it; for a "MsgView" the Tag is the message index it shows.
    StandInChild *child(const QString &name, const QString &tag = QString())
    {
        auto *c = new StandInChild(name);
        c->setTag(tag);
        desk->mdiArea->setActiveSubWindow(c);
        return c;
    }
    // Replaces the list's selection with exactly these rows, whatever order they are given in,
    // then brings the list to the front, because printing acts on the active child window; an
    // empty list leaves nothing selected.
    void selectLines(std::initializer_list<int> lines)
    {
        list->MList->clearSelection();
        for (int line : lines)
            list->MList->setRowSelected(line, true);
        desk->mdiArea->setActiveSubWindow(list);
    }
    // Filters the printed sheet's text lines by prefix; a Print and the PrintLine after it land on
    // one sheet line, which is why header lines read "From:Ann Archer" with no gap.
    QStringList linesStartingWith(const QString &lead) const
    {
        QStringList out;
        for (const QString &line : printer->sheetLines())
            if (line.startsWith(lead))
                out << line;
        return out;
    }

    // Kept as members so tests can script dialog answers and read back what was drawn.
    std::shared_ptr<fakes::FakePrinter> printer;
    std::shared_ptr<fakes::FakeCommonDialog> dialogs;
};

// Checks the full op sequence for one viewed message: a thick rule, the header in bold Arial, a
// thin rule, the wrapped body and a single EndDoc.
TEST_F(MessagePrintingTest, TheViewedMessagePrintsItsRuledHeaderAndWrappedBodyAsOneJob)
{
    child(QStringLiteral("MsgView"), QStringLiteral("0"));
    // Moves the engine's current message away from the viewer's Tag; the final MsgIndex check then
    // shows that printing selected message 0 itself.
    desk->MapiMess->setMsgIndex(3); // the viewer's Tag, not whatever is current, is printed
    ASSERT_TRUE(desk->PrintMessage->isEnabled());
    desk->PrintMessage->trigger();

    // Built with the same formatting routine, so the expectation follows whatever it yields on
    // this host; the later check only asks for the year.
    const QString date = Module1::FormatMessageDate(QStringLiteral("1999/03/02 15:05"), 0);
    // The positions follow a 240-twip line: the blank line, five header lines and the closing
    // blank line are 7 × 240 = 1680, where the thin rule is drawn; both rules span the 12240-twip
    // sheet.
    const QStringList expected = {
        QStringLiteral("FontName Arial"),
        QStringLiteral("FontBold 1"),
        QStringLiteral("DrawWidth 10"),
        QStringLiteral("Line 0,0-12240,0"),
        QStringLiteral("PrintLine \"\""), // in the printer's own size: set only below
        QStringLiteral("FontSize 9.75"),
        QStringLiteral("Print \"From:\""),
        QStringLiteral("CurrentX 3000"), // 30 blanks
        QStringLiteral("PrintLine \"Ann Archer\""),
        QStringLiteral("Print \"To:\""),
        QStringLiteral("CurrentX 3000"),
        QStringLiteral("PrintLine \"Bob Baker;Cy Cole\""),
        QStringLiteral("Print \"Cc:\""),
        QStringLiteral("CurrentX 3000"),
        QStringLiteral("PrintLine \"Dee Dale\""),
        QStringLiteral("Print \"Subject:\""),
        QStringLiteral("CurrentX 3000"),
        QStringLiteral("PrintLine \"First\""),
        QStringLiteral("Print \"Date:\""),
        QStringLiteral("CurrentX 3000"),
        QStringLiteral("PrintLine \"%1\"").arg(date),
        QStringLiteral("PrintLine \"\""),
        QStringLiteral("DrawWidth 5"),
        QStringLiteral("Line 0,1680-12240,1680"),
        QStringLiteral("FontSize 9.75"),
        QStringLiteral("FontBold 0"),
        QStringLiteral("PrintLine \"\""), // the rule left the position at the sheet's edge
        QStringLiteral("Print \" Hi\""),
        QStringLiteral("Print \" there\""),
        QStringLiteral("PrintLine \"\""),
        QStringLiteral("EndDoc"),
    };
    EXPECT_EQ(printer->ops(), expected);
    EXPECT_TRUE(date.contains(QLatin1String("1999"))) << date.toStdString();
    // Printing left the engine on the viewer's message, not on the index set before.
    EXPECT_EQ(desk->MapiMess->MsgIndex(), 0);
    // No busy cursor may remain after the job, and no message box may have been shown.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(MessagePrintingTest, ARealViewerInFrontPrintsItsOwnMessage)
{
    // Open the third message the way the user does, then bring the list back and the
    // viewer to the front again: the viewer's message is printed, not the list's line.
    list->MList->setCurrentRow(2);
    // Double-clicking the current row opens a MsgView on message 2; the loop finds it among the
    // loaded forms instead of trusting the active subwindow.
    list->MList_DBLClick();
    MsgView *viewer = nullptr;
    for (forms::Form *f : forms::runtime().loadedForms())
        if (auto *v = dynamic_cast<MsgView *>(f))
            viewer = v;
    ASSERT_NE(viewer, nullptr);
    // With the list's current row on 0, printing from the list instead of the viewer would show
    // Ann Archer's message, which the checks below rule out.
    list->MList->setCurrentRow(0);
    desk->mdiArea->setActiveSubWindow(viewer);
    printer->clear();

    desk->PrintMessage->trigger();

    EXPECT_TRUE(printer->ops().contains(QStringLiteral("PrintLine \"Cat Crane\"")));
    EXPECT_TRUE(printer->ops().contains(QStringLiteral("PrintLine \"Third\"")));
    EXPECT_FALSE(printer->ops().contains(QStringLiteral("PrintLine \"Ann Archer\"")));
    EXPECT_EQ(printer->ops().count(QStringLiteral("EndDoc")), 1);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(MessagePrintingTest, SelectedLinesPrintInListOrderInOneJobAndAnEmptyBodyIsOneLineEnd)
{
    // Selected bottom-up: the printout still follows the list.
    selectLines({3, 1, 0});
    // Rows are selected in the order 3, 1, 0 but must print as 0, 1, 3.
    desk->PrintMessage->trigger();

    EXPECT_EQ(linesStartingWith(QStringLiteral("From:")),
              (QStringList{QStringLiteral("From:Ann Archer"), QStringLiteral("From:Ben Brook"),
                           QStringLiteral("From:Dan Drake")}));
    EXPECT_EQ(printer->endDocs(), 1);
    EXPECT_EQ(printer->ops().constLast(), QStringLiteral("EndDoc"));
    EXPECT_EQ(desk->MapiMess->MsgIndex(), 3); // stays on the last message printed

    // Each message starts with its thick rule right below the previous one's last
    // line; no page break in between.
    const QStringList &ops = printer->ops();
    // Collects where each "DrawWidth 10" appears; it opens every message's thick rule, so three
    // selected messages give three entries.
    QList<int> thickRuleAt;
    for (qsizetype i = 0; i < ops.size(); ++i)
        if (ops[i] == QLatin1String("DrawWidth 10"))
            thickRuleAt << int(i);
    ASSERT_EQ(thickRuleAt.size(), 3);
    // Message 1 (index 0): its body " Hi there" ends at 1680 + 2 lines; index 1 has an
    // empty note text: thin rule, the size and bold settings, then one line end only.
    EXPECT_EQ(ops[thickRuleAt[1] + 1], QStringLiteral("Line 0,2160-12240,2160"));
    // The two ops just before the third thick rule, FontName Arial and FontBold 1, already start
    // the next message; so the five ops beginning seven back run from message 1's thin rule at
    // 2160 + 1680 = 3840 through its single PrintLine.
    const QStringList emptyBodyTail = ops.mid(thickRuleAt[2] - 7, 5);
    EXPECT_EQ(emptyBodyTail, (QStringList{QStringLiteral("DrawWidth 5"), QStringLiteral("Line 0,3840-12240,3840"),
                                          QStringLiteral("FontSize 9.75"), QStringLiteral("FontBold 0"),
                                          QStringLiteral("PrintLine \"\"")}));
    // One line end after the empty body: 3840 + 240 = 4080.
    EXPECT_EQ(ops[thickRuleAt[2] + 1], QStringLiteral("Line 0,4080-12240,4080"));
}

TEST_F(MessagePrintingTest, LinesSelectedWithShiftAndTheArrowsPrint)
{
    list->MList->setFocus();
    list->MList->setCurrentRow(1);
    // Two Shift+Down presses from row 1 extend the selection to rows 1 through 3, the way a
    // keyboard user selects.
    QTest::keyClick(list->MList, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list->MList, Qt::Key_Down, Qt::ShiftModifier);
    // The list must be the active child for Print Message to use its selection.
    desk->mdiArea->setActiveSubWindow(list);
    desk->PrintMessage->trigger();

    EXPECT_EQ(linesStartingWith(QStringLiteral("From:")),
              (QStringList{QStringLiteral("From:Ben Brook"), QStringLiteral("From:Cat Crane"),
                           QStringLiteral("From:Dan Drake")}));
    EXPECT_EQ(printer->endDocs(), 1);
}

TEST_F(MessagePrintingTest, ADropOnThePrinterImagePrintsTheSelectedLines)
{
    selectLines({2});
    // The image's dropped signal runs the same printing as the menu item: one job holding the one
    // selected line.
    emit list->PrtImage->dropped(); // what a drop of list lines on the image raises

    EXPECT_EQ(linesStartingWith(QStringLiteral("From:")), QStringList{QStringLiteral("From:Cat Crane")});
    EXPECT_EQ(printer->endDocs(), 1);
}

// A composer, a viewer with Tag "-1" and no child window at all draw nothing; only the list with
// an empty selection opens a job, which it closes at once with a lone EndDoc.
TEST_F(MessagePrintingTest, NothingPrintsWithoutAListOrViewerActiveAndAnEmptySelectionStillEndsTheJob)
{
    child(QStringLiteral("NewMsg"), QStringLiteral("-1"));
    desk->PrintMessage->trigger();
    EXPECT_EQ(printer->ops(), QStringList()) << "a composer";

    child(QStringLiteral("MsgView"), QStringLiteral("-1"));
    desk->PrintMessage->trigger();
    EXPECT_EQ(printer->ops(), QStringList()) << "a viewer whose message was deleted";

    selectLines({});
    desk->PrintMessage->trigger();
    EXPECT_EQ(printer->ops(), QStringList{QStringLiteral("EndDoc")}) << "the list, nothing selected";

    printer->clear();
    desk->LogOff->trigger(); // closes every mail child window
    // Delivers the deferred deletes queued by closing the windows, so the forms are really gone
    // before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    desk->PrintMessage_Click(); // the item is off now; the routine still must not print
    ASSERT_EQ(forms::runtime().loaded<MailLst>(), nullptr);
    EXPECT_EQ(printer->ops(), QStringList()) << "no child window";
    EXPECT_TRUE(boxes.isEmpty());
}

// After a failed print, the error appears in one box, the busy cursor is restored and the job is
// still ended with nothing printed; the next trigger then begins a new job from its first op.
TEST_F(MessagePrintingTest, AFailingPrinterIsReportedAndTheNextPrintStartsAFreshJob)
{
    selectLines({0, 1});
    printer->failNextPrint();
    desk->PrintMessage->trigger();
    EXPECT_EQ(boxes, QStringList{QStringLiteral("The printer is out of paper.")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(printer->endDocs(), 1); // the job was closed, not left open for the next
    EXPECT_TRUE(linesStartingWith(QStringLiteral("From:")).isEmpty());

    printer->clear();
    desk->PrintMessage->trigger();
    EXPECT_EQ(linesStartingWith(QStringLiteral("From:")).size(), 2);
    // The second job opens with its first font command, so nothing carried over from the failed
    // one.
    EXPECT_EQ(printer->ops().first(), QStringLiteral("FontName Arial"));
    EXPECT_EQ(printer->endDocs(), 1);
}

TEST_F(MessagePrintingTest, WrappedTextKeepsBlanksAndBreaksOnlyBeforeAWordPastTheMargin)
{
    // Usable width: 12240 - 8 Z (800) = 11440 twips; a character is 100 twips.
    const QString longWord(120, QLatin1Char('W'));
    // Worked: from a start of 11340, one Z (100 twips) ends at exactly 11440 and stays on the
    // line, while two reach 11540 and force a line end first; "\r\n" is no break point, so
    // "one\r\ntwo" prints as a single word.
    const struct {
        const char *name;
        int startX;
        QString text;
        QStringList ops;
    } cases[] = {
        {"empty text", 0, QString(), {}},
        {"runs of blanks are kept", 0, QStringLiteral("a   b"),
         {"Print \" a\"", "Print \" \"", "Print \" \"", "Print \" b\""}},
        {"a word wider than the line stands alone and runs past", 0, QStringLiteral("a ") + longWord + QStringLiteral(" b"),
         {"Print \" a\"", "PrintLine \"\"", "Print \" " + longWord + "\"", "PrintLine \"\"", "Print \" b\""}},
        {"the leading blank is not counted: an exact fit stays", 11340, QStringLiteral("Z"), {"Print \" Z\""}},
        {"one character more breaks", 11340, QStringLiteral("ZZ"), {"PrintLine \"\"", "Print \" ZZ\""}},
        {"line breaks are not break points", 0, QStringLiteral("one\r\ntwo three"),
         {"Print \" one\r\ntwo\"", "Print \" three\""}},
        {"a trailing blank prints one more blank", 0, QStringLiteral("end "), {"Print \" end\""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The start position is set first and the record cleared after, so the compared ops begin
        // with the routine's own.
        printer->setCurrentX(c.startX);
        printer->clear();
        // Called directly, so only the word-level ops appear; every word is printed with one
        // leading blank.
        Module1::PrintWrappedText(c.text);
        EXPECT_EQ(printer->ops(), c.ops);
    }
}

// The screen font dialog is filled from the focused control's font, and its answer is applied back
// to that same control.
TEST_F(MessagePrintingTest, ScreenFontGoesFromTheFocusedControlToTheDialogAndBack)
{
    auto *viewer = child(QStringLiteral("MsgView"), QStringLiteral("0"));
    // A child of the viewer's widget that takes the focus, so FontScreen finds it as the viewer's
    // focus widget.
    auto *box = new QLineEdit(viewer->QMdiSubWindow::widget());
    box->setObjectName(QStringLiteral("txtNoteText"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(11);
    font.setBold(true);
    box->setFont(font);
    box->show();
    box->setFocus();
    ASSERT_EQ(viewer->focusWidget(), box);

    // The scripted answer is Arial at 14.25, not bold, italic, in the order the checks below read
    // the flags.
    dialogs->pickFont(QStringLiteral("Arial"), 14.25, false, true);
    desk->FontScreen->trigger();
    ASSERT_EQ(dialogs->shown().size(), 1);
    const auto &shown = dialogs->shown().first();
    EXPECT_EQ(shown.kind, fakes::FakeCommonDialog::Kind::Font);
    EXPECT_EQ(shown.flags, 1);
    EXPECT_EQ(shown.fontName, QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(shown.fontSize, 11);
    EXPECT_TRUE(shown.fontBold);
    EXPECT_FALSE(shown.fontItalic);

    // The request stays "Arial" even where the host substitutes another family.
    EXPECT_EQ(box->font().family(), QStringLiteral("Arial"));
    EXPECT_DOUBLE_EQ(box->font().pointSizeF(), 14.25);
    EXPECT_FALSE(box->font().bold());
    EXPECT_TRUE(box->font().italic());
}

// Both values of CancelError are tried; with either, cancelling the screen and printer font
// dialogs leaves both fonts untouched and shows no box, and each pass shows two dialogs, hence
// four in all.
TEST_F(MessagePrintingTest, CancellingAFontDialogChangesNothing)
{
    auto *viewer = child(QStringLiteral("MsgView"), QStringLiteral("0"));
    auto *box = new QLineEdit(viewer->QMdiSubWindow::widget());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(11);
    box->setFont(font);
    box->show();
    box->setFocus();
    // A known printer font, so any change from a cancelled dialog would show.
    printer->setFontName(QStringLiteral("Courier"));
    printer->setFontSize(12);

    for (bool cancelError : {false, true}) {
        SCOPED_TRACE(cancelError);
        desk->CMDialog1->CancelError = cancelError;
        dialogs->cancel();
        desk->FontScreen->trigger();
        dialogs->cancel();
        desk->FontPrt->trigger();
        EXPECT_EQ(box->font(), font);
        EXPECT_EQ(printer->FontName(), QStringLiteral("Courier"));
        EXPECT_DOUBLE_EQ(printer->FontSize(), 12);
        EXPECT_FALSE(printer->FontBold());
        EXPECT_FALSE(printer->FontItalic());
    }
    EXPECT_EQ(dialogs->shown().size(), 4);
    EXPECT_TRUE(boxes.isEmpty());
}

// With no child window left, FontScreen still shows the dialog, but the desk's own font does not
// take the answer.
TEST_F(MessagePrintingTest, ScreenFontWithNoChildWindowStillShowsTheDialogAndChangesNothing)
{
    desk->LogOff->trigger(); // closes every mail child window
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(desk->mdiArea->subWindowList().size(), 0);
    dialogs->pickFont(QStringLiteral("Arial"), 20, true, true);
    const QFont before = desk->font();
    desk->FontScreen->trigger();
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->shown().first().flags, 1);
    EXPECT_EQ(desk->font(), before);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(MessagePrintingTest, AnItalicPrinterFontReachesPrintedMessagesAndSetupShowsTheSetupForm)
{
    dialogs->pickFont(QStringLiteral("Times New Roman"), 20, false, true);
    desk->FontPrt->trigger();
    ASSERT_EQ(dialogs->shown().size(), 1);
    EXPECT_EQ(dialogs->shown().first().flags, 2);
    EXPECT_EQ(dialogs->shown().first().fontName, QStringLiteral("Courier")); // the surface's before
    EXPECT_EQ(printer->FontName(), QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(printer->FontSize(), 20);
    EXPECT_TRUE(printer->FontItalic());

    printer->clear();
    selectLines({0});
    // Printing a message sets the name, size and bold itself, so the italic chosen in the dialog
    // is left on.
    desk->PrintMessage->trigger();
    // Name, size and bold are the routine's; italic is never touched, so it stays on.
    for (const QString &op : printer->ops())
        EXPECT_FALSE(op.startsWith(QLatin1String("FontItalic"))) << op.toStdString();
    EXPECT_TRUE(printer->FontItalic());
    EXPECT_EQ(printer->FontName(), QStringLiteral("Arial"));

    desk->PrSetup->trigger();
    ASSERT_EQ(dialogs->shown().size(), 2);
    EXPECT_EQ(dialogs->shown().last().kind, fakes::FakeCommonDialog::Kind::Printer);
    EXPECT_EQ(dialogs->shown().last().flags, 64);
    EXPECT_TRUE(boxes.isEmpty()); // a cancelled setup is silent
}
