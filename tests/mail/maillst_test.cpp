// The message list window once online: current-line rule, Enter, closing, resizing,
// Display Tools and the drag threshold.
#include "mailfixture.h"

#include "mail/dropimage.h"
#include "mail/linepanel.h"
#include "mail/maillst.h"
#include "platform/messaging.h"
#include "support/fakemailengine.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMimeData>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>

using forms::twips;

// Each test starts online with four read messages and the list window that logon created.
class MailLstTest : public FakeMailFixture
{
protected:
    void SetUp() override
    {
        FakeMailFixture::SetUp();
        for (int i = 0; i < 4; ++i) {
            fakes::FakeMessage m;
            m.fromName = QStringLiteral("Sender %1").arg(i);
            m.subject = QStringLiteral("Subject %1").arg(i);
            m.unread = false;
            mailbox->add(m);
        }
        // The size is in pixels; logOn also records the list window that the logon made.
        logOn(QSize(900, 700));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->MList->count(), 4);
    }
};

TEST_F(MailLstTest, EveryChangeOfLineRunsTheClickRule)
{
    // Focus is needed so that the key clicks move the current row.
    list->MList->setFocus();
    const struct {
        Qt::Key key;
        int line;
        bool previous;
        bool next;
    } steps[] = {
        {Qt::Key_Down, 1, true, true},
        {Qt::Key_End, 3, true, false},  // the last line: Next off, Previous kept
        {Qt::Key_Up, 2, true, true},
        {Qt::Key_Home, 0, false, true}, // line 0: Previous off, Next kept
    };
    for (const auto &s : steps) {
        QTest::keyClick(list->MList, s.key);
        EXPECT_EQ(list->MList->currentRow(), s.line);
        // The session's message index follows the list row on each step.
        EXPECT_EQ(desk->MapiMess->MsgIndex(), s.line);
        EXPECT_EQ(desk->Previous->isEnabled(), s.previous) << s.line;
        EXPECT_EQ(desk->Next->isEnabled(), s.next) << s.line;
    }
    // A change made by code runs it too.
    list->MList->setCurrentRow(3);
    // A row set by code, with no key or click, still updates the desk, so the rule hangs off the
    // row change itself.
    EXPECT_FALSE(desk->Next->isEnabled());
    EXPECT_EQ(desk->MapiMess->MsgIndex(), 3);
}

TEST_F(MailLstTest, EnterActsAsADoubleClick)
{
    list->MList->setCurrentRow(2);
    // Return on the current line does what a double-click does: that line's ItemData becomes -1
    // while the others stay 0.
    QTest::keyClick(list->MList, Qt::Key_Return);
    EXPECT_EQ(list->ItemData(2), -1); // taken as shown in a viewer
    EXPECT_EQ(list->ItemData(1), 0);
    EXPECT_EQ(list->MList->currentRow(), 2);
}

TEST_F(MailLstTest, ClosingWhileOnlineMinimisesAndOfflineCloses)
{
    // With a session open, close is turned into a minimise; the same form object stays loaded.
    list->close();
    EXPECT_EQ(forms::runtime().loaded<MailLst>(), list);
    EXPECT_TRUE(list->isMinimized());

    // Logoff, unlike close, unloads the list.
    desk->LogOff->trigger();
    EXPECT_EQ(forms::runtime().loaded<MailLst>(), nullptr);
}

TEST_F(MailLstTest, ResizeKeepsTheMinimumHeightAndSizesTheList)
{
    list->showNormal();
    EXPECT_EQ(list->height(), twips(3945));
    // A height below the minimum springs back to 2500 twips.
    list->resize(list->width() + 60, twips(1500)); // too low: springs back
    EXPECT_EQ(list->height(), twips(2500));
    const int strip = list->Tools->height();
    // The list leaves a 90-twip margin at the right and bottom and room for the Tools strip, which
    // sits flush at the content's bottom across its full width.
    EXPECT_EQ(list->MList->width(), list->content->width() - list->MList->x() - twips(90));
    EXPECT_EQ(list->MList->height(), list->content->height() - twips(90) - list->MList->y() - strip);
    EXPECT_EQ(list->Tools->geometry().bottom(), list->content->height() - 1);
    EXPECT_EQ(list->Tools->width(), list->content->width());
}

TEST_F(MailLstTest, DisplayToolsShowsAndHidesTheStrip)
{
    list->showNormal();
    const int strip = list->Tools->height();
    const int height = list->height();
    const int listHeight = list->MList->height();

    // Hiding the strip shrinks the window by exactly the strip's height, so the list keeps its own
    // height.
    desk->DispTools->trigger();
    EXPECT_FALSE(desk->DispTools->isChecked());
    EXPECT_FALSE(list->Tools->isVisible());
    EXPECT_EQ(list->height(), height - strip);
    EXPECT_EQ(list->MList->height(), listHeight); // the window lost what the strip held

    desk->DispTools->trigger();
    EXPECT_TRUE(list->Tools->isVisible());
    EXPECT_EQ(list->height(), height);
    EXPECT_EQ(list->MList->height(), listHeight);

    // Minimised: only the mark and the strip change.
    list->showMinimized();
    const QRect minimised = list->geometry();
    desk->DispTools->trigger();
    EXPECT_FALSE(desk->DispTools->isChecked());
    EXPECT_TRUE(list->Tools->isHidden());
    // When minimised, only the mark and the strip's visibility change; the window's geometry stays
    // as it was.
    EXPECT_EQ(list->geometry(), minimised);
}

TEST_F(MailLstTest, AShakyClickStartsNoDrag)
{
    QWidget *viewport = list->MList->viewport();
    const QPoint at = list->MList->rowRect(1).center();
    // The press records the drag start point. A one-pixel move with the button held stays under
    // the threshold, so no drag starts and row 1 stays current.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(1, 1)), viewport->mapToGlobal(QPointF(at + QPoint(1, 1))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(1, 1));
    EXPECT_EQ(list->DragStartX, at.x());
    EXPECT_EQ(list->DragStartY, at.y());
    EXPECT_EQ(list->dragsStarted(), 0);
    EXPECT_EQ(list->MList->currentRow(), 1);
}

// A drop deletes or prints: the images take only the list's own drag, never the same
// format offered by another program (a drag with no source in this program).
TEST_F(MailLstTest, ImagesTakeOnlyTheListsOwnDrag)
{
    // The list's own format with an empty payload, next to plain text, a format the images must
    // refuse.
    QMimeData lines;
    lines.setData(QLatin1String(DropImage::kMimeType), QByteArray());
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QWidget stranger;
    for (DropImage *image : {list->Trash, list->PrtImage}) {
        SCOPED_TRACE(image->objectName().toStdString());
        // accepts takes the drag's source widget: only MList counts, and null stands for a drag
        // from another program.
        EXPECT_TRUE(image->accepts(&lines, list->MList));
        EXPECT_FALSE(image->accepts(&lines, nullptr));
        EXPECT_FALSE(image->accepts(&lines, &stranger));
        EXPECT_FALSE(image->accepts(&text, list->MList));

        QSignalSpy dropped(image, &DropImage::dropped);
        const QPoint centre = image->rect().center();
        // Events built by hand carry no source inside this program, so even the list's own format
        // is refused and dropped never fires.
        QDragEnterEvent enter(centre, Qt::MoveAction, &lines, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image, &enter);
        EXPECT_FALSE(enter.isAccepted());
        QDropEvent drop(QPointF(centre), Qt::MoveAction, &lines, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(image, &drop);
        EXPECT_FALSE(drop.isAccepted());
        EXPECT_EQ(dropped.count(), 0);
    }
}

TEST_F(MailLstTest, SelectionIsExtended)
{
    list->MList->setCurrentRow(0);
    QWidget *viewport = list->MList->viewport();
    // Shift extends the selection from row 0 to row 2, then Ctrl adds row 3, making four selected
    // rows.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, list->MList->rowRect(2).center());
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier,
                      list->MList->rowRect(3).center());
    EXPECT_EQ(list->MList->selectedRows().size(), 4);
}

TEST_F(MailLstTest, ClosingTheMainWindowWhileOnlineClosesTheList)
{
    // Closing the desk while online unloads the list instead of minimising it.
    desk->close();
    EXPECT_EQ(forms::runtime().loaded<MailLst>(), nullptr);
    EXPECT_TRUE(forms::runtime().loadedForms().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 5000)); // once the handler has returned
}

TEST_F(MailLstTest, TabsStopEveryEightAverageCharacters)
{
    list->showMaximized();
    list->MList->clear();
    list->MList->addItems({QStringLiteral("W"), QStringLiteral("\tW"), QStringLiteral("\t\tW")});
    QCoreApplication::processEvents();
    const QImage shot = list->MList->viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    // The left edge of the first dark pixel in each line.
    auto inkStart = [&](int row) {
        const QRect r = list->MList->rowRect(row);
        for (int x = 0; x < int(r.width() * ratio); ++x)
            for (int y = int(r.top() * ratio); y < int((r.bottom() + 1) * ratio); ++y)
                if (qGray(shot.pixel(x, y)) < 128)
                    return x / ratio;
        return -1.0;
    };
    // One stop is eight average character widths: one tab should shift the W by one stop and two
    // tabs by two, each within 1.5 pixels.
    const qreal stop = 8 * QFontMetricsF(list->MList->font()).averageCharWidth();
    const qreal plain = inkStart(0);
    ASSERT_GE(plain, 0);
    EXPECT_NEAR(inkStart(1) - plain, stop, 1.5);
    EXPECT_NEAR(inkStart(2) - plain, 2 * stop, 1.5);
}
