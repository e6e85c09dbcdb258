// The multi-pane browser against fake views: start pages, each pane's and each tab
// row's commands, Stop All, Enter in every text box and the Tools tab.

#include "browserfixture.h"

#include "browser/addresses.h"
#include "browser/form1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using browsertest::BrowserTest;

// Loads and shows the multi-pane browser on top of the shared fixture, so each test starts from an
// empty view log.
class Form1Test : public BrowserTest
{
protected:
    Form1 *w = nullptr;
    // Holds the navigations the views logged while Form1 loaded, so the start-page test can check
    // them after the log is cleared.
    QStringList startLog;
    void SetUp() override
    {
        BrowserTest::SetUp();
        w = open<Form1>();
        startLog = views.log();
        // Clearing after the copy means each later views.log() check sees only the calls the test
        // itself causes.
        views.clearLog();
    }
    // A failed ASSERT here ends only this helper, so the calling test goes on without the click.
    void click(const char *name)
    {
        auto *button = w->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(Form1Test, StartPagesLoadInOrderAndBrowserOneIsInFront)
{
    EXPECT_EQ(startLog, (QStringList{
                            QStringLiteral("WebBrowser1:Navigate:http://www.quorvel.example/"),
                            QStringLiteral("WebBrowser2:Navigate:") + addresses::osMakerHome(),
                            QStringLiteral("WebBrowser4:Navigate:c:\\"),
                            QStringLiteral("WebBrowser5:Navigate:http://www.quorvel.example/press"),
                            QStringLiteral("WebBrowser3:Navigate:https://www.yahoo.com/"),
                            QStringLiteral("WebBrowser6:Navigate:https://www.deepl.com/translator"),
                        }));
    EXPECT_EQ(w->SSTab1->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < w->SSTab1->count(); ++i)
        tabs << w->SSTab1->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Browser One", "Browser Two", "Tools", "Sub-Browser One", "Sub-Browser Two",
                                 "Sub-Browser Three"}));
    // The title is compared exactly, trailing blank included.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cindervale Aurevo- Trekora 2000 "));
    // Testing only this bit lets other state flags be set as well.
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
}

TEST_F(Form1Test, EachPaneAndTabRowCommandReachesItsOwnView)
{
    w->Text1->setText(QStringLiteral("left"));
    w->Text2->setText(QStringLiteral("right"));
    w->Text4->setText(QStringLiteral("sub one"));
    w->Text5->setText(QStringLiteral("sub two"));
    w->Text6->setText(QStringLiteral("sub three"));
    struct Case {
        const char *button;
        const char *expected;
    };
    // Right-pane buttons count downwards, from Command15 for Back to Command10 for Go. The
    // sub-browser rows map Text4 to WebBrowser3, Text5 to WebBrowser5 and Text6 to WebBrowser6, so
    // Command24 gives WebBrowser3:Navigate:sub one.
    const Case cases[] = {
        {"Command1", "WebBrowser1:GoBack"},    {"Command2", "WebBrowser1:GoForward"},
        {"Command3", "WebBrowser1:Refresh"},   {"Command4", "WebBrowser1:Stop"},
        {"Command6", "WebBrowser1:GoSearch"},  {"Command7", "WebBrowser1:Navigate:left"},
        {"Command15", "WebBrowser2:GoBack"},   {"Command14", "WebBrowser2:GoForward"},
        {"Command13", "WebBrowser2:Refresh"},  {"Command12", "WebBrowser2:Stop"},
        {"Command11", "WebBrowser2:GoSearch"}, {"Command10", "WebBrowser2:Navigate:right"},
        {"Command19", "WebBrowser3:GoBack"},   {"Command20", "WebBrowser3:GoForward"},
        {"Command21", "WebBrowser3:Refresh"},  {"Command22", "WebBrowser3:Stop"},
        {"Command23", "WebBrowser3:GoSearch"}, {"Command24", "WebBrowser3:Navigate:sub one"},
        {"Command25", "WebBrowser5:GoBack"},   {"Command26", "WebBrowser5:GoForward"},
        {"Command27", "WebBrowser5:Refresh"},  {"Command28", "WebBrowser5:Stop"},
        {"Command29", "WebBrowser5:GoSearch"}, {"Command30", "WebBrowser5:Navigate:sub two"},
        {"Command31", "WebBrowser6:GoBack"},   {"Command32", "WebBrowser6:GoForward"},
        {"Command33", "WebBrowser6:Refresh"},  {"Command34", "WebBrowser6:Stop"},
        {"Command35", "WebBrowser6:GoSearch"}, {"Command36", "WebBrowser6:Navigate:sub three"},
    };
    for (const Case &c : cases) {
        // Each row's buttons sit on their own tab: bring it to the front to click it.
        auto *button = w->findChild<QPushButton *>(QLatin1String(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        // A button that sits on no tab leaves the current tab as it was.
        for (int i = 0; i < w->SSTab1->count(); ++i)
            if (w->SSTab1->widget(i)->isAncestorOf(button))
                w->SSTab1->setCurrentIndex(i);
        views.clearLog();
        QTest::mouseClick(button, Qt::LeftButton);
        // The log must hold exactly one entry, so a button that also reaches a second view fails.
        EXPECT_EQ(views.log(), QStringList{QLatin1String(c.expected)}) << c.button;
    }
}

TEST_F(Form1Test, GoMenuPaneItemsCallTheirPaneView)
{
    const QString portal = QStringLiteral("Navigate:https://www.yahoo.com/");
    const QString home = QStringLiteral("Navigate:http://www.quorvel.example/");
    // Suffixes a to f line up with these calls: Back, Forward, Stop, Refresh, then the portal and
    // the home page. So Menu4bc gives WebBrowser2:Stop.
    const QStringList calls{"GoBack", "GoForward", "Stop", "Refresh", portal, home};
    const QStringList suffixes{"a", "b", "c", "d", "e", "f"};
    // Menu4a drives the left pane's WebBrowser1, and Menu4b drives the right pane's WebBrowser2.
    for (const auto &[pane, view] : {std::pair{"Menu4a", "WebBrowser1"}, std::pair{"Menu4b", "WebBrowser2"}}) {
        for (int i = 0; i < 6; ++i) {
            views.clearLog();
            // trigger goes through action, which also fails the test unless exactly one item has
            // the name.
            trigger(w, QLatin1String(pane) + suffixes[i]);
            EXPECT_EQ(views.log(), QStringList{QLatin1String(view) + QLatin1Char(':') + calls[i]})
                << pane << suffixes[i].toStdString();
        }
    }
}

TEST_F(Form1Test, StopAllStopsTheSixViewsInOrder)
{
    click("Command37");
    // Stop All runs in view number order, unlike the start order.
    EXPECT_EQ(views.log(), (QStringList{"WebBrowser1:Stop", "WebBrowser2:Stop", "WebBrowser3:Stop", "WebBrowser4:Stop",
                                        "WebBrowser5:Stop", "WebBrowser6:Stop"}));
    EXPECT_EQ(w->Command37->toolTip(), QStringLiteral("Stop All Browsers"));
    EXPECT_EQ(w->Command37->accessibleName(), QStringLiteral("Stop All Browsers"));
}

TEST_F(Form1Test, EnterInAnyTextBoxGoesLeftToTheLeftUrlBoxText)
{
    // The blanks around the left text stay in the expected address, so Enter passes Text1 on
    // untrimmed. The text set in Text2 never shows up.
    w->Text1->setText(QStringLiteral(" left box "));
    w->Text2->setText(QStringLiteral("right box"));
    for (QLineEdit *box : {w->Text1, w->Text2, w->Text3, w->Text4, w->Text5, w->Text6}) {
        // Each box is brought to the front on its own tab before the key press.
        for (int i = 0; i < w->SSTab1->count(); ++i)
            if (w->SSTab1->widget(i)->isAncestorOf(box))
                w->SSTab1->setCurrentIndex(i);
        views.clearLog();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(views.log(), QStringList{QStringLiteral("WebBrowser1:Navigate: left box ")})
            << box->objectName().toStdString();
    }
}

TEST_F(Form1Test, ToolsTabShortcutsAndTheToolsTabStaysInFront)
{
    w->SSTab1->setCurrentIndex(2);
    // The fixture's host lists the drives a: and c: [system], and the box starts on the second.
    EXPECT_EQ(w->Drive1->currentText(), QStringLiteral("c: [system]"));
    w->Text3->setText(QStringLiteral("mailto:someone@example.org"));
    struct Case {
        const char *button;
        const char *expected;
    };
    // Command8 sends the drive box text as it stands, [system] tag included, to WebBrowser4.
    // Command5 sends the Text3 address to WebBrowser1.
    const Case cases[] = {
        {"Command8", "WebBrowser4:Navigate:c: [system]"},
        {"Command9", "WebBrowser4:Navigate:C:\\windows\\Desktop"},
        {"Command16", "WebBrowser4:Navigate:C:\\My Documents"},
        {"Command5", "WebBrowser1:Navigate:mailto:someone@example.org"},
    };
    for (const Case &c : cases) {
        views.clearLog();
        click(c.button);
        EXPECT_EQ(views.log(), QStringList{QLatin1String(c.expected)}) << c.button;
        // None of these buttons may switch away from the Tools tab.
        EXPECT_EQ(w->SSTab1->currentIndex(), 2);
    }
    // Index 0 is a: in the fixture's list, so Command8 then navigates to a:.
    w->Drive1->setCurrentIndex(0);
    views.clearLog();
    click("Command8");
    EXPECT_EQ(views.log(), QStringList{QStringLiteral("WebBrowser4:Navigate:a:")});
}

TEST_F(Form1Test, ProgramButtonsStartMinimisedAndReportAProgramThatCannotStart)
{
    w->SSTab1->setCurrentIndex(2);
    click("Command17");
    click("Command18");
    // The fake starter's calls are compared in click order: explorer for Command17, then
    // control.exe for Command18.
    EXPECT_EQ(starter->calls(), (QList<fakes::FakeProgramStarter::Call>{{QStringLiteral("explorer"), 2},
                                                                         {QStringLiteral("C:\\windows\\control.exe"), 2}}));
    EXPECT_TRUE(messages.isEmpty());

    // From here control.exe fails with the given code and text, and the message shown must name
    // both the program and that text.
    starter->failFor(QStringLiteral("C:\\windows\\control.exe"), 53, QStringLiteral("no settings program on this host"));
    click("Command18");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("C:\\windows\\control.exe")));
    EXPECT_TRUE(messages[0].contains(QStringLiteral("no settings program on this host")));
    // A failed start leaves the window loaded, on the Tools tab and without any navigation.
    EXPECT_TRUE(forms::runtime().isLoaded(w));
    EXPECT_EQ(w->SSTab1->currentIndex(), 2);
    EXPECT_TRUE(views.log().isEmpty());
}

TEST_F(Form1Test, UnloadStopsAndFreesAllSixViewsAtOnce)
{
    // The six views are children of Form1, so they are found through it.
    ASSERT_EQ(w->findChildren<fakes::FakeWebView *>().size(), 6);
    forms::runtime().unload(w);
    // filter keeps the log entries that contain :shutdown, one per view, and afterwards views()
    // lists none.
    EXPECT_EQ(views.log().filter(QStringLiteral(":shutdown")).size(), 6);
    EXPECT_TRUE(views.views().isEmpty());
}
