// Next, Previous and Delete: which viewer shows which message afterwards, as one
// table of starting situations and outcomes; refused deletes and failed shows.
#include "mailfixture.h"

#include "mail/dropimage.h"
#include "mail/maillst.h"
#include "mail/msgview.h"
#include "platform/messaging.h"
#include "support/fakemailengine.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>

namespace {

// Each value maps in run() to one way of giving the command: a button click, the Edit menu action,
// or the list's trash drop handler called directly.
enum class Command { Next, Previous, DeleteButton, EditDelete, TrashDrop };

// Records one open viewer as the subject it shows and its Tag, the line index or -1. Equality
// compares both fields, so the table can state a whole outcome.
struct ViewerState
{
    QString subject; // the message shown, by subject
    QString tag;
    bool operator==(const ViewerState &o) const { return subject == o.subject && tag == o.tag; }
};

// Lets googletest print a ViewerState when an expectation on viewer lists fails.
std::ostream &operator<<(std::ostream &os, const ViewerState &v)
{
    return os << "{" << v.subject.toStdString() << ", " << v.tag.toStdString() << "}";
}

// Each row is one starting situation and the outcome expected after a single command. The fields
// above the Outcome comment set up the situation and the rest are checked.
struct Case
{
    const char *name;
    int messages;           // subjects "M0", "M1", ...
    bool sameSubject12;     // M1 and M2 get the same subject "Same"
    QList<int> viewers;     // opened in this order, each by a double-click on its line
    int active;             // position in `viewers` of the active child; -1: the list window
    // This is asserted whichever window is active. When a viewer is active, the row must equal
    // that viewer's line, because activation moves the list's current row.
    int current;            // the list's current line when the list is active
    Command command;
    // Outcome
    int lines;
    // -1 means no current line, as after deleting the only message.
    int currentAfter;
    QList<ViewerState> viewersAfter; // open viewers in creation order
    QString activeAfter;             // the active child: a viewer's subject, or "list"
    // These are indexes into the uids recorded by start(). Message 1 therefore stands for the
    // second uid the fake handed out.
    QList<int> deleted;              // messages deleted on the service, by number
};

const Case kCases[] = {
    // Previous at line 0 shows message 0 again: in its viewer, the active viewer, or a new one.
    {"previous at 0, no viewer", 3, false, {}, -1, 0, Command::Previous, 3, 0, {{"M0", "0"}}, "M0", {}},
    {"previous at 0, its viewer open", 3, false, {0, 2}, -1, 0, Command::Previous, 3, 0,
     {{"M0", "0"}, {"M2", "2"}}, "M0", {}},
    {"previous from viewer of 1 reuses it", 3, false, {1}, 0, 1, Command::Previous, 3, 0, {{"M0", "0"}}, "M0", {}},
    // Next at the last line does not move and shows it the same way.
    {"next at last, in its viewer", 3, false, {2}, 0, 2, Command::Next, 3, 2, {{"M2", "2"}}, "M2", {}},
    {"next at last, list active", 3, false, {}, -1, 2, Command::Next, 3, 2, {{"M2", "2"}}, "M2", {}},
    {"next from a viewer reuses it", 4, false, {1}, 0, 1, Command::Next, 4, 2, {{"M2", "2"}}, "M2", {}},
    {"next brings the next message's viewer forward", 4, false, {1, 2}, 0, 1, Command::Next, 4, 2,
     {{"M1", "1"}, {"M2", "2"}}, "M2", {}},
    {"next from the list opens a new viewer", 4, false, {3}, -1, 0, Command::Next, 4, 1,
     {{"M3", "3"}, {"M1", "1"}}, "M1", {}},
    // Delete from the list.
    {"list delete closes that viewer", 4, false, {1}, -1, 1, Command::DeleteButton, 3, 1, {}, "list", {1}},
    {"list delete renumbers the viewers after it", 4, false, {0, 2, 3}, -1, 1, Command::DeleteButton, 3, 1,
     {{"M0", "0"}, {"M2", "1"}, {"M3", "2"}}, "list", {1}},
    {"list delete closes the deleted one, not the one renumbered onto it", 4, false, {2, 1}, -1, 1,
     Command::DeleteButton, 3, 1, {{"M2", "1"}}, "list", {1}},
    {"list delete of the last line", 3, false, {}, -1, 2, Command::DeleteButton, 2, 1, {}, "list", {2}},
    {"list delete of the only line", 1, false, {}, -1, 0, Command::DeleteButton, 0, -1, {}, "list", {0}},
    {"edit delete from the list", 3, false, {}, -1, 0, Command::EditDelete, 2, 0, {}, "list", {0}},
    {"trash drop", 3, false, {}, -1, 1, Command::TrashDrop, 2, 1, {}, "list", {1}},
    // Delete from a viewer.
    {"viewer delete refills it with the next", 4, false, {1}, 0, 1, Command::DeleteButton, 3, 1, {{"M2", "1"}},
     "M2", {1}},
    {"viewer delete of the last line refills with the new last", 3, false, {2}, 0, 2, Command::DeleteButton, 2, 1,
     {{"M1", "1"}}, "M1", {2}},
    {"viewer delete closes it when the next has a viewer", 4, false, {1, 2}, 0, 1, Command::DeleteButton, 3, 1,
     {{"M2", "1"}}, "M2", {1}},
    {"viewer delete with the same caption keeps both", 4, true, {1, 2}, 0, 1, Command::DeleteButton, 3, 1,
     {{"Same", "-1"}, {"Same", "1"}}, "Same", {1}},
    {"viewer delete of the only message", 1, false, {0}, 0, 0, Command::DeleteButton, 0, -1, {{"M0", "-1"}}, "M0",
     {0}},
    {"edit delete with a viewer active does nothing", 3, false, {1}, 0, 1, Command::EditDelete, 3, 1, {{"M1", "1"}},
     "M1", {}},
};

} // namespace

class NavigationTest : public FakeMailFixture
{
protected:
    // Subjects are "M" plus the index, or "Same" for messages 1 and 2 when asked. The uids are
    // kept in adding order, so table numbers can be turned into the uids the fake reports as
    // deleted.
    void start(int messages, bool sameSubject12 = false, bool unread = false)
    {
        for (int i = 0; i < messages; ++i) {
            fakes::FakeMessage m;
            m.fromName = QStringLiteral("Sender");
            m.subject = sameSubject12 && (i == 1 || i == 2) ? QStringLiteral("Same") : QStringLiteral("M%1").arg(i);
            m.unread = unread;
            uids.append(mailbox->add(m));
        }
        logOn(QSize(1000, 800));
    }
    // This assumes the double-click has left a viewer loaded. It returns the last one in
    // loaded-form order.
    MsgView *openViewer(int line)
    {
        list->MList->setCurrentRow(line);
        list->MList_DBLClick();
        return viewers().last();
    }
    static QList<MsgView *> viewers()
    {
        QList<MsgView *> out;
        for (forms::Form *f : forms::runtime().loadedForms())
            if (auto *v = dynamic_cast<MsgView *>(f))
                out.append(v);
        return out;
    }
    void run(Command command)
    {
        switch (command) {
        case Command::Next: desk->Next->click(); break;
        case Command::Previous: desk->Previous->click(); break;
        case Command::DeleteButton: desk->Delete->click(); break;
        case Command::EditDelete: desk->EditDelete->trigger(); break;
        case Command::TrashDrop: list->Trash_DragDrop(); break;
        }
    }
    QList<ViewerState> viewerStates() const
    {
        QList<ViewerState> out;
        for (MsgView *v : viewers())
            out.append({v->txtsubject->text(), v->Tag()});
        return out;
    }

    // Filled once by start() and only read afterwards.
    QList<quint32> uids;
};

// One process per row, so the forms runtime starts clean each time.
class NavigationCases : public NavigationTest, public ::testing::WithParamInterface<Case>
{
};

// The test builds the situation, forces Next and Previous on, runs the one command and then
// compares every outcome field. The service's message count must match the list's line count after
// the command. Its index must match the current line whenever one exists.
TEST_P(NavigationCases, ViewersShowTheRightMessages)
{
    const Case &c = GetParam();
    start(c.messages, c.sameSubject12);
    ASSERT_EQ(list->MList->count(), c.messages);
    QList<MsgView *> opened;
    for (int line : c.viewers)
        opened.append(openViewer(line));
    if (c.active >= 0) {
        desk->mdiArea->setActiveSubWindow(opened.at(c.active));
    } else {
        desk->mdiArea->setActiveSubWindow(list);
        list->MList->setCurrentRow(c.current);
    }
    ASSERT_EQ(list->MList->currentRow(), c.current);
    // Next and Previous work whatever their enabled state (they follow the line).
    desk->Next->setEnabled(true);
    desk->Previous->setEnabled(true);

    run(c.command);

    EXPECT_EQ(list->MList->count(), c.lines);
    EXPECT_EQ(list->MList->currentRow(), c.currentAfter);
    EXPECT_EQ(desk->MapiMess->MsgCount(), c.lines);
    if (c.currentAfter >= 0) {
        EXPECT_EQ(desk->MapiMess->MsgIndex(), c.currentAfter);
    }
    EXPECT_EQ(viewerStates(), c.viewersAfter);
    auto *active = desk->mdiArea->currentSubWindow();
    const QString activeName = active == list ? QStringLiteral("list")
                               : qobject_cast<MsgView *>(active) ? static_cast<MsgView *>(active)->txtsubject->text()
                                                                 : QStringLiteral("none");
    EXPECT_EQ(activeName, c.activeAfter);
    QList<quint32> deleted;
    for (int n : c.deleted)
        deleted.append(uids.at(n));
    EXPECT_EQ(mailbox->deletedUids(), deleted);
    // After a delete every viewer's line is marked as shown (Next and Previous unmark
    // the line they leave even when its viewer stays open).
    const bool deleting = c.command != Command::Next && c.command != Command::Previous;
    for (MsgView *v : viewers())
        if (deleting && v->Tag().toInt() >= 0) {
            EXPECT_EQ(list->ItemData(v->Tag().toInt()), -1) << v->Tag().toStdString();
        }
    // Next and Previous leave the count label at the starting number of messages. A delete must
    // update it to the new line count.
    EXPECT_EQ(desk->MsgCountLbl->text(), c.command == Command::Next || c.command == Command::Previous
                                             ? QStringLiteral("%1 Messages").arg(c.messages)
                                             : QStringLiteral("%1 Messages").arg(c.lines));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
}

// googletest test names may hold only letters, digits and underscores, so every other character
// becomes '_'. For example, "previous at 0, no viewer" becomes "previous_at_0__no_viewer". The
// cast to unsigned char keeps isalnum defined for characters with the high bit set.
INSTANTIATE_TEST_SUITE_P(Table, NavigationCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             std::string name;
                             for (const char *p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(NavigationTest, NextLeavesTheLineItMovedFromUnmarked)
{
    start(3);
    MsgView *v = openViewer(0);
    desk->Next->click();
    EXPECT_EQ(list->ItemData(0), 0);
    EXPECT_EQ(list->ItemData(1), -1);
    EXPECT_EQ(v->Tag(), QStringLiteral("1"));
}

// Each of the three ways of deleting is tried once, each against a delete the fake refuses. The
// test expects no change to the lines, the current row, the viewer, the count label or the unread
// count. It also expects no message box at all.
TEST_F(NavigationTest, ARefusedDeleteChangesNothingAndSaysNothing)
{
    start(3, false, true);
    MsgView *v = openViewer(1);
    const QStringList before = [&] {
        QStringList l;
        for (int i = 0; i < list->MList->count(); ++i)
            l << list->MList->text(i);
        return l;
    }();
    const int unread = Module1::UnreadCount;
    for (Command command : {Command::DeleteButton, Command::EditDelete, Command::TrashDrop}) {
        if (command == Command::DeleteButton)
            desk->mdiArea->setActiveSubWindow(v);
        else
            desk->mdiArea->setActiveSubWindow(list);
        mailbox->failNext(fakes::Op::Delete, messaging::errc::NetworkFailure, QStringLiteral("Refused."));
        run(command);
        EXPECT_EQ(list->MList->count(), 3);
        EXPECT_EQ(list->MList->currentRow(), 1);
        EXPECT_EQ(v->Tag(), QStringLiteral("1"));
        EXPECT_EQ(viewers().size(), 1);
        EXPECT_EQ(desk->MsgCountLbl->text(), QStringLiteral("3 Messages"));
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(mailbox->deletedUids().isEmpty());
    EXPECT_EQ(Module1::UnreadCount, unread);
    QStringList after;
    for (int i = 0; i < list->MList->count(); ++i)
        after << list->MList->text(i);
    EXPECT_EQ(after, before);
}

// Deleting an unread message leaves both the unread count and its label where they were.
TEST_F(NavigationTest, DeletingAnUnreadMessageKeepsTheUnreadCount)
{
    start(3, false, true);
    desk->mdiArea->setActiveSubWindow(list);
    list->MList->setCurrentRow(2);
    desk->Delete->click();
    EXPECT_EQ(Module1::UnreadCount, 3);
    EXPECT_EQ(desk->UnreadLbl->text(), QStringLiteral(" - 3 Unread"));
}

// The two viewers share one caption, so deleting from the first leaves it open with Tag -1.
// Activating it then leaves no current line. In that state Delete, Next and Previous must each do
// nothing.
TEST_F(NavigationTest, AViewerOfADeletedMessageDeletesNothingAndLeavesNoCurrentLine)
{
    start(3, true);
    MsgView *first = openViewer(1);
    openViewer(2);
    desk->mdiArea->setActiveSubWindow(first);
    desk->Delete->click(); // same caption: the first stays open with Tag -1
    ASSERT_EQ(first->Tag(), QStringLiteral("-1"));
    ASSERT_EQ(mailbox->deletedUids().size(), 1);

    desk->mdiArea->setActiveSubWindow(first);
    EXPECT_EQ(list->MList->currentRow(), -1);
    desk->Delete->click();
    EXPECT_EQ(mailbox->deletedUids().size(), 1);
    EXPECT_EQ(list->MList->count(), 2);
    EXPECT_EQ(list->MList->currentRow(), -1);
    // Next and Previous do nothing until a line is chosen.
    desk->Next->setEnabled(true);
    desk->Next->click();
    desk->Previous->setEnabled(true);
    desk->Previous->click();
    EXPECT_EQ(list->MList->currentRow(), -1);
    EXPECT_EQ(viewers().size(), 2);
}

// The fetch fails the same way whether Next comes from the viewer or from the list. The current
// line, the service index, both marks and the viewer's contents must stay as they were, and one
// message box must give the server's text.
TEST_F(NavigationTest, AMessageThatCannotBeShownLeavesListAndViewersAsTheyWere)
{
    start(3);
    MsgView *v = openViewer(0);
    for (bool fromViewer : {true, false}) {
        if (fromViewer)
            desk->mdiArea->setActiveSubWindow(v);
        else
            desk->mdiArea->setActiveSubWindow(list);
        list->MList->setCurrentRow(0);
        boxes.clear();
        mailbox->failNext(fakes::Op::Fetch, messaging::errc::NetworkFailure, QStringLiteral("The server went away."));
        desk->Next->click();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("The server went away.")});
        EXPECT_EQ(list->MList->currentRow(), 0);
        EXPECT_EQ(desk->MapiMess->MsgIndex(), 0);
        EXPECT_EQ(list->ItemData(0), -1);
        EXPECT_EQ(list->ItemData(1), 0);
        ASSERT_EQ(viewers().size(), 1);
        EXPECT_EQ(v->Tag(), QStringLiteral("0"));
        EXPECT_EQ(v->txtsubject->text(), QStringLiteral("M0"));
    }
    EXPECT_EQ(ends, 0);
}
