// The message list's lines over an inbox of varied rows: each line, made when first
// read, is exactly the line format of the message's properties; marking read,
// deleting and a failed update keep every line's text and ItemData exactly.
#include "mailfixture.h"

#include "mail/maillst.h"
#include "mail/msgview.h"
#include "platform/messaging.h"
#include "support/variedinbox.h"

#include <QAction>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>

using fakes::Op;

namespace {

// The line the list showed before, built from the service's own properties.
QStringList linesFromProperties(platform::MapiMessages &m)
{
    QStringList out;
    for (int i = 0; i < m.MsgCount(); ++i) {
        m.setMsgIndex(i);
        out << Module1::MessageListLine(!m.MsgRead(), m.MsgOrigDisplayName(), m.MsgSubject(), m.MsgDateReceived());
    }
    return out;
}

QStringList linesFromRows(const QList<platform::MessageListRow> &rows)
{
    QStringList out;
    for (const platform::MessageListRow &r : rows)
        out << Module1::MessageListLine(!r.read, r.sender, r.subject, r.received, r.receivedText);
    return out;
}

QList<int> itemData(const MailLst *list)
{
    QList<int> out;
    for (int i = 0; i < list->MList->count(); ++i)
        out << list->ItemData(i);
    return out;
}

} // namespace

class MessageListBoxTest : public FakeMailFixture
{
protected:
    void SetUp() override
    {
        FakeMailFixture::SetUp();
        for (const fakes::FakeMessage &m : fakes::variedInbox())
            mailbox->add(m);
        logOn(QSize(900, 700));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->MList->count(), int(fakes::variedInbox().size()));
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    }
};

TEST_F(MessageListBoxTest, LinesMadeOnDemandAreTheLineFormatOfEachMessage)
{
    // All messages, then the unread ones only: the list's lines against the format of
    // the bulk read and of each message's properties.
    for (const bool unreadOnly : {false, true}) {
        SCOPED_TRACE(unreadOnly ? "unread only" : "all");
        platform::MapiMessages &m = *desk->MapiMess;
        if (unreadOnly) {
            m.setFetchUnreadOnly(true);
            m.setAction(platform::MapiMessages::Fetch);
            Module1::LoadMessageList(m);
        }
        const QList<platform::MessageListRow> rows = m.messageListRows();
        const QStringList expected = linesFromProperties(m);
        ASSERT_EQ(expected.size(), unreadOnly ? 5 : 9);
        EXPECT_EQ(linesFromRows(rows), expected);
        // Read from the last line up, so that no line is made before it is asked for
        // in list order.
        QStringList shown;
        for (int i = list->MList->count() - 1; i >= 0; --i)
            shown.prepend(list->MList->text(i));
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(list->MList->currentRow(), unreadOnly ? 0 : 1);
        EXPECT_EQ(Module1::UnreadCount, 5);
        EXPECT_EQ(desk->UnreadLbl->text(), QStringLiteral(" - 5 Unread"));
        EXPECT_EQ(itemData(list), QList<int>(expected.size(), 0));
    }
    // What the list model hands the view is the same text.
    const QModelIndex row2 = list->MList->model()->index(2, 0);
    EXPECT_EQ(row2.data(Qt::DisplayRole).toString(), list->MList->text(2));
    EXPECT_EQ(list->MList->text(99), QString()) << "no such line";
}

TEST_F(MessageListBoxTest, MarkReadDeleteAndAFailedUpdateKeepExactLinesAndItemData)
{
    QStringList expected = linesFromProperties(*desk->MapiMess);
    QList<int> data(expected.size(), 0);

    // Enter on an unread line: a viewer opens, the mark goes, the line keeps that text.
    list->MList->setFocus();
    list->MList->setCurrentRow(4);
    QTest::keyClick(list->MList, Qt::Key_Return);
    ASSERT_TRUE(expected[4].startsWith(QLatin1String("* ")));
    expected[4] = QLatin1Char(' ') + expected[4].mid(1);
    data[4] = -1;
    EXPECT_EQ(list->MList->text(4), expected[4]);
    EXPECT_EQ(Module1::UnreadCount, 4);

    // A failed update puts back every line as it was, lines not yet shown included.
    mailbox->failNext(Op::List, 32004, QStringLiteral("The server did not answer."));
    desk->rMsgList->trigger();
    EXPECT_EQ(boxes, QStringList(QStringLiteral("The server did not answer.")));
    EXPECT_EQ(shownLines(list), expected);
    EXPECT_EQ(itemData(list), data);
    EXPECT_EQ(list->MList->currentRow(), 4);
    EXPECT_EQ(Module1::UnreadCount, 4);

    // Deleting line 1 from the list: later lines move up with their text and ItemData,
    // and the viewer follows its message.
    list->MList->setCurrentRow(1);
    desk->mdiArea->setActiveSubWindow(list);
    desk->EditDelete->trigger();
    expected.removeAt(1);
    data.removeAt(1);
    EXPECT_EQ(shownLines(list), expected);
    EXPECT_EQ(itemData(list), data);
    EXPECT_EQ(list->MList->currentRow(), 1);
    MsgView *viewer = nullptr;
    for (forms::Form *f : forms::runtime().loadedForms())
        if (auto *v = dynamic_cast<MsgView *>(f))
            viewer = v;
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Tag(), QStringLiteral("3"));

    // A successful update makes every line anew from the service; only the line of
    // the open viewer's message is marked as shown.
    desk->rMsgList->trigger();
    EXPECT_EQ(shownLines(list), linesFromProperties(*desk->MapiMess));
    QList<int> marked(expected.size(), 0);
    marked[3] = -1;
    EXPECT_EQ(itemData(list), marked);
}

TEST_F(MessageListBoxTest, KeyboardMovesSelectsAndOpens)
{
    list->MList->setFocus();
    list->MList->setCurrentRow(0);
    QTest::keyClick(list->MList, Qt::Key_Down);
    QTest::keyClick(list->MList, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list->MList, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(list->MList->currentRow(), 3);
    EXPECT_EQ(desk->MapiMess->MsgIndex(), 3);
    EXPECT_EQ(list->MList->selectedRows(), (QList<int>{1, 2, 3}));
    for (int row = 0; row < list->MList->count(); ++row)
        EXPECT_EQ(list->MList->isRowSelected(row), row >= 1 && row <= 3) << row;

    // A plain arrow selects one line again; Enter opens its message once.
    QTest::keyClick(list->MList, Qt::Key_Up);
    EXPECT_EQ(list->MList->selectedRows(), QList<int>{2});
    QTest::keyClick(list->MList, Qt::Key_Enter);
    EXPECT_EQ(list->ItemData(2), -1);
    QTest::keyClick(list->MList, Qt::Key_Return); // its viewer comes forward: no second one
    int viewers = 0;
    for (forms::Form *f : forms::runtime().loadedForms())
        viewers += dynamic_cast<MsgView *>(f) != nullptr;
    EXPECT_EQ(viewers, 1);
    EXPECT_EQ(desk->mdiArea->activeSubWindow()->objectName(), QStringLiteral("MsgView"));
}

// The box paints exactly as a list widget with the same settings, delegate and lines.
TEST_F(MessageListBoxTest, PaintsAsAListWidgetWithTheSameLines)
{
    list->showMaximized();
    list->MList->setCurrentRow(2);
    list->MList->setRowSelected(4, true);
    QCoreApplication::processEvents();

    QListWidget widget;
    widget.setSelectionMode(list->MList->selectionMode());
    widget.setUniformItemSizes(true);
    widget.setItemDelegate(list->MList->itemDelegate());
    widget.setFont(list->MList->font());
    widget.setPalette(list->MList->palette());
    widget.resize(list->MList->size());
    widget.addItems(shownLines(list));
    widget.setCurrentRow(2);
    widget.item(4)->setSelected(true);
    widget.show();
    QCoreApplication::processEvents();

    ASSERT_EQ(widget.viewport()->size(), list->MList->viewport()->size());
    EXPECT_EQ(widget.viewport()->grab().toImage(), list->MList->viewport()->grab().toImage());
}
