// The mail main window driven through its real menus and controls, offline.
#include "mailfixture.h"

#include "support/fakeclock.h"

#include "mail/linepanel.h"
#include "mail/maillst.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using forms::twips;

namespace {

// Finds a menu action by object name anywhere under the window. It returns null when no child has
// that name, and the callers turn that into a failed ASSERT_NE that names the item.
QAction *item(Maildesk *desk, const char *name) { return desk->findChild<QAction *>(QLatin1String(name)); }

} // namespace

using MaildeskTest = MailFixture;

TEST_F(MaildeskTest, StartsOfflineWithTheLoadTimeAndEveryItemInItsState)
{
    // Just before midnight: the label shows the clock's time, whatever the real one.
    const fakes::ScopedClock clock(QDateTime(QDate(1999, 3, 2), QTime(23, 59, 58)));
    // openDesk makes the window visible through the forms runtime, which loads it first, so
    // everything checked below is the state that load alone leaves.
    Maildesk *desk = openDesk();
    ASSERT_NE(desk, nullptr);
    EXPECT_EQ(desk->windowTitle(), "Cindervale Aurveo- Belmora");
    // The count label shows the offline text and the unread label stays blank because no session
    // has signed on yet.
    EXPECT_EQ(desk->MsgCountLbl->text(), "Off Line");
    EXPECT_TRUE(desk->UnreadLbl->text().isEmpty());
    // The label matches the fake clock above, not the machine's clock, so the load path must read
    // the time through the clock the test can replace.
    EXPECT_EQ(desk->TimeLbl->text(), "23:59:58");
    // The options dialog shows any non-zero value as checked, so at load sending with dialogs
    // reads as on.
    EXPECT_EQ(Module1::SendWithDialogs, -1);
    // Only the period and the running state are checked here; the tick itself is exercised by the
    // clock test with a shortened interval.
    EXPECT_EQ(desk->Timer1->interval(), 15000);
    EXPECT_TRUE(desk->Timer1->isActive());
    EXPECT_FALSE(desk->Picture3->isVisible());
    EXPECT_FALSE(desk->Picture1->isEnabled());
    // The list window is created only by logon, as FakeMailFixture::logOn shows, so none may exist
    // straight after load.
    EXPECT_TRUE(forms::runtime().loaded<MailLst>() == nullptr); // no child window at load

    // Each toolbar button is looked up by its literal object name inside Picture2, so a renamed
    // button fails the ASSERT with its name.
    const struct {
        const char *name;
        const char *tip;
        QRect place;
    } buttons[] = {
        {"SendCtl(6)", "Compose a New Message", forms::twipsRect(120, 120, 675, 570)},
        {"SendCtl(7)", "Reply to Current Message", forms::twipsRect(780, 120, 675, 570)},
        {"SendCtl(8)", "Reply All", forms::twipsRect(1440, 120, 675, 570)},
        {"SendCtl(9)", "Forward This Message", forms::twipsRect(2100, 120, 675, 570)},
        {"Delete", "Delete This Message", forms::twipsRect(2760, 120, 675, 570)},
        {"Previous", "Previous Message", forms::twipsRect(8040, 60, 435, 375)},
        {"Next", "Next Message", forms::twipsRect(8460, 60, 405, 375)},
    };
    // Every button starts disabled because there is no message to act on offline. Geometry is
    // compared exactly against rectangles given in twips.
    for (const auto &b : buttons) {
        auto *button = desk->Picture2->findChild<QPushButton *>(QLatin1String(b.name));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_FALSE(button->isEnabled()) << b.name;
        EXPECT_EQ(button->toolTip(), b.tip);
        EXPECT_EQ(button->geometry(), b.place) << b.name;
        EXPECT_FALSE(button->icon().isNull()) << b.name;
    }

    // Items that need a session or a message, such as print, delete, logoff, list update and
    // Display Tools, start disabled.
    const struct {
        const char *name;
        const char *caption;
        bool enabled;
    } items[] = {
        {"PrintMessage", "&Print Message", false}, {"PrSetup", "Prin&ter Setup...", true},
        {"Exit", "E&xit", true},                   {"EditDelete", "Delete", false},
        {"Logon", "Lo&gon", true},                 {"LogOff", "Log&off", false},
        {"rMsgList", "Update Message List", false}, {"MailOpts", "&Mail...", true},
        {"FontScreen", "&Screen...", true},        {"FontPrt", "&Printer...", true},
        {"DispTools", "&Display Tools", false},    {"ShowAB", "Show Address Book", true},
        {"wa(0)", "&Cascade", true},               {"wa(1)", "Tile Horizontally", true},
        {"wa(2)", "Tile Vertically", true},        {"wa(3)", "Arrange Icons", true},
        {"pho1", "Open the Aurevo Launcher", true}, {"pho2", "Open Trekora (Single-Pane)", true},
        {"pho3", "Open Trekora (Double-Pane)", true}, {"About", "&About", true},
    };
    for (const auto &i : items) {
        QAction *a = item(desk, i.name);
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), i.caption) << i.name;
        EXPECT_EQ(a->isEnabled(), i.enabled) << i.name;
    }
    // Display Tools is checked though disabled: the mark holds the strip setting for the list
    // window that logon will create.
    EXPECT_TRUE(desk->DispTools->isChecked());

    // The top-level menus are compared in order, so a reordering or a caption change in the menu
    // bar fails here.
    QStringList menus;
    for (QAction *a : desk->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "&Mail", "&Options", "&Address", "Window", "&Aurevo", "&Help"}));
}

TEST_F(MaildeskTest, ClockRewritesItsLabelOnTheTimer)
{
    const fakes::ScopedClock clock(QDateTime(QDate(1999, 3, 2), QTime(9, 5, 0)));
    Maildesk *desk = openDesk();
    // Load writes the label once from the clock, with the hour zero-padded.
    EXPECT_EQ(desk->TimeLbl->text(), "09:05:00");
    // Moving the fake clock across midnight shows that the label is rewritten from the clock, not
    // counted forward.
    clock->set(QDateTime(QDate(1999, 3, 3), QTime(0, 0, 15)));
    // The real 15000 ms period is longer than the 5000 ms wait below, so the interval is cut to
    // let a tick arrive in time.
    desk->Timer1->setInterval(10); // the wiring, not the 15 s period
    // qWaitFor processes events until the label matches or the time runs out; false means the
    // timer's handler never rewrote the label.
    EXPECT_TRUE(QTest::qWaitFor([&] { return desk->TimeLbl->text() == "00:00:15"; }, 5000));
}

TEST_F(MaildeskTest, WideningMovesTheClockBoxAndStretchesTheMessageBox)
{
    Maildesk *desk = openDesk();
    // Resizing first to the starting width fixes the reference geometry of a toolbar button and of
    // Next, which must not move when the window widens.
    desk->resize(forms::twipsSize(9030, 5325));
    // processEvents lets the resize handling run before any geometry is read.
    QCoreApplication::processEvents();
    const QRect toolbarButton = desk->SendCtl(6)->geometry();
    const QPoint nextAt = desk->Next->pos();

    // Each right-hand shape is checked as an offset from Picture1's width, so the same formulas
    // must hold at the base width and at the wider one.
    for (int widthTwips : {9030, 14000}) {
        desk->resize(forms::twipsSize(widthTwips, 5325));
        QCoreApplication::processEvents();
        const int w = desk->Picture1->width();
        // The clock label keeps a fixed 265-twip gap from the right edge: its x is the width,
        // minus its own width, minus that gap.
        EXPECT_EQ(desk->TimeLbl->x(), w - desk->TimeLbl->width() - twips(265));
        EXPECT_EQ(desk->TopLine2(0).x2(), w);
        EXPECT_EQ(desk->TopLine2(1).x2(), w);
        for (int i : {0, 1}) {
            // The clock box runs from 1200 to 60 twips short of the right edge, so it moves with
            // the width but keeps its size.
            EXPECT_EQ(desk->TimeBoxLine(i).x1(), w - twips(1200));
            EXPECT_EQ(desk->TimeBoxLine(i).x2(), w - twips(60));
            EXPECT_EQ(desk->MsgBoxLine(i).x1(), twips(60)); // the left end stays
            // The message box ends 1290 twips short of the edge, 90 twips before the clock box at
            // 1200. Its left end stays at 60, so it stretches.
            EXPECT_EQ(desk->MsgBoxLine(i).x2(), w - twips(1290));
        }
        EXPECT_EQ(desk->TimeBoxSide(0).x1(), w - twips(1200));
        EXPECT_EQ(desk->TimeBoxSide(1).x1(), w - twips(60));
        EXPECT_EQ(desk->MsgBoxSide(1).x1(), w - twips(1290));
        EXPECT_EQ(desk->MsgBoxSide(0).x1(), twips(60));
        // Left-anchored controls keep their place while the window widens.
        EXPECT_EQ(desk->SendCtl(6)->geometry(), toolbarButton);
        EXPECT_EQ(desk->Next->pos(), nextAt);
    }
}

TEST_F(MaildeskTest, WindowMenuArrangesAndListsTheChildWindows)
{
    Maildesk *desk = openDesk();
    desk->resize(800, 600);
    // Each StandInChild adds itself to the desk's MDI area and is loaded and shown in its
    // constructor, so the Window menu can list it.
    auto *first = new StandInChild(QStringLiteral("ViewerA"));
    first->setWindowTitle(QStringLiteral("First"));
    auto *second = new StandInChild(QStringLiteral("ViewerB"));
    second->setWindowTitle(QStringLiteral("Second"));
    first->setGeometry(5, 5, 200, 150);
    second->setGeometry(50, 50, 200, 150);

    // Arrange Icons with nothing minimised changes nothing.
    desk->wa[3]->trigger();
    // Arrange Icons lines up only minimised windows, so both normal windows keep their exact
    // geometry.
    EXPECT_EQ(first->geometry(), QRect(5, 5, 200, 150));
    EXPECT_EQ(second->geometry(), QRect(50, 50, 200, 150));

    // The tile commands fill the viewport rectangle, so widths and heights are compared against
    // it.
    const QRect area = desk->mdiArea->viewport()->rect();
    desk->wa[1]->trigger(); // one above the other, full width
    EXPECT_EQ(first->geometry().width(), area.width());
    EXPECT_EQ(second->geometry().width(), area.width());
    // QRect::bottom is top plus height minus one, so this means the second window starts below the
    // first's last row: they do not overlap.
    EXPECT_LT(first->geometry().bottom(), second->geometry().top() + 1);
    desk->wa[2]->trigger(); // side by side, full height
    EXPECT_EQ(first->geometry().height(), area.height());
    EXPECT_LT(first->geometry().right(), second->geometry().left() + 1);

    second->showMinimized();
    // With the second window minimised, Arrange Icons puts its icon at the bottom-left corner of
    // the area.
    desk->wa[3]->trigger();
    EXPECT_EQ(second->geometry().bottom(), area.bottom());
    EXPECT_EQ(second->geometry().left(), 0);

    // The window entries are rebuilt when the menu is about to show, so the signal is emitted by
    // hand instead of popping up the menu.
    emit desk->mnuWindow->aboutToShow();
    QStringList listed;
    QAction *secondItem = nullptr;
    for (QAction *a : desk->mnuWindow->actions()) {
        // Only items whose text starts with an ampersand, a digit and a space are window entries;
        // the arrange commands are skipped.
        if (!a->text().contains(QRegularExpression("^&\\d ")))
            continue;
        listed << a->text();
        if (a->text().endsWith("Second"))
            secondItem = a;
    }
    // Entries are numbered from 1 in the order the children were added.
    EXPECT_EQ(listed, QStringList({"&1 First", "&2 Second"}));
    ASSERT_NE(secondItem, nullptr);
    secondItem->trigger(); // brings it back and to the front
    EXPECT_FALSE(second->isMinimized());
    EXPECT_EQ(desk->mdiArea->activeSubWindow(), second);
}

TEST_F(MaildeskTest, ExitOfflineEndsTheProgramWithoutSigningOff)
{
    // A top-level form is loaded before the desk, so Exit must unload more than the desk and its
    // own children.
    new StandInTopLevel(QStringLiteral("Launcher"));
    Maildesk *desk = openDesk();
    desk->Exit->trigger();
    // One end call, no message box and no form left loaded show that Exit went straight to ending,
    // with no sign-off prompt.
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(forms::runtime().loadedForms().isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(MaildeskTest, MailOptionsOpensTheGeneralPageModally)
{
    Maildesk *desk = openDesk();
    // Page 0 is set first to show that the Mail item chooses the page itself; afterwards the value
    // reads 1, the general page.
    Module1::OptionsPage = 0;
    bool sawDialog = false;
    // trigger() blocks in the dialog's modal loop, so the check and the Esc that closes the dialog
    // are queued to run inside that loop.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QWidget *>(forms::runtime().loadedForm(QStringLiteral("MailOptFrm"))
                                                   ? forms::runtime().loadedForm(QStringLiteral("MailOptFrm"))->widget()
                                                   : nullptr);
        // The size matches page 1's size in the options dialog's own test.
        sawDialog = dialog && dialog->isModal() && dialog->size() == forms::twipsSize(3795, 3525);
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    desk->MailOpts->trigger();
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(Module1::OptionsPage, 1);
    // Once closed, the dialog is unloaded, not merely hidden.
    EXPECT_EQ(forms::runtime().loadedForm(QStringLiteral("MailOptFrm")), nullptr);
}

TEST_F(MaildeskTest, ClosingTheWindowUnloadsItsChildWindows)
{
    Maildesk *desk = openDesk();
    new StandInChild(QStringLiteral("ViewerA"));
    desk->close();
    EXPECT_TRUE(forms::runtime().loadedForms().isEmpty());
    // The end handler runs only after the close handling returns, so the count is waited for with
    // events processed rather than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 5000)); // once the handler has returned
}

namespace {

// Stands in for a window of another folder, opened by name.
class NamedStandIn : public QWidget, public forms::Form
{
public:
    // The object name is set to the name the form is registered under, which the test later passes
    // to loadedForm.
    explicit NamedStandIn(const QString &name) : QWidget(nullptr), forms::Form(this) { setObjectName(name); }
};

} // namespace

TEST_F(MaildeskTest, AurevoAndHelpItemsUnloadFirstThenOpenTheirTargetModally)
{
    // The runtime builds each target from these factories when a menu item asks for it by name.
    for (const char *name : {"Form7", "Form1", "Form3"})
        forms::runtime().registerForm(QLatin1String(name), [name] { return new NamedStandIn(QLatin1String(name)); });
    // This top-level form is loaded before any desk and must survive every item, including those
    // that unload the desk.
    new StandInTopLevel(QStringLiteral("Form12"));

    const struct {
        const char *item;
        const char *target; // nullptr: only the unload
        bool deskStays;
    } cases[] = {
        {"pho1", nullptr, false},
        {"pho2", "Form7", false},
        {"pho3", "Form1", false},
        {"About", "Form3", true},
    };
    // A fresh desk is opened for each case because three of the four items unload it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        Maildesk *desk = openDesk();
        QStringList events;
        // The log records loads and unloads in order. The connections are removed right after the
        // trigger so later cases start with an empty log.
        auto loaded = QObject::connect(&forms::runtime(), &forms::Runtime::formLoaded, desk,
                                       [&](forms::Form *f) { events << "load " + f->formName(); });
        auto unloaded = QObject::connect(&forms::runtime(), &forms::Runtime::formUnloaded, desk,
                                         [&](forms::Form *f) { events << "unload " + f->formName(); });
        bool modal = false;
        if (c.target) {
            // This is queued so it runs inside the target's modal loop: it records whether the
            // target is modal, then unloads it, which ends the loop and lets trigger return.
            QTimer::singleShot(0, [&] {
                forms::Form *target = forms::runtime().loadedForm(QLatin1String(c.target));
                modal = target && target->widget()->isModal();
                events << "closing target";
                forms::runtime().unload(target);
            });
        }
        item(desk, c.item)->trigger();
        QObject::disconnect(loaded);
        QObject::disconnect(unloaded);

        QStringList expected;
        // For every item except About, the desk must be unloaded before the target is loaded, then
        // closed and unloaded.
        if (!c.deskStays)
            expected << "unload Maildesk";
        if (c.target)
            expected << QStringLiteral("load %1").arg(c.target) << "closing target" << QStringLiteral("unload %1").arg(c.target);
        EXPECT_EQ(events, expected);
        EXPECT_EQ(modal, c.target != nullptr);
        EXPECT_EQ(forms::runtime().loaded<Maildesk>() != nullptr, c.deskStays);
        EXPECT_NE(forms::runtime().loadedForm("Form12"), nullptr); // the launcher stays
        // Unloading the desk from these items never calls the end handler.
        EXPECT_EQ(ends, 0);
    }
}
