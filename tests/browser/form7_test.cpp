// The single-pane browser against fake views: its start page, its toolbar, its
// Go ▸ Browser items and Enter in every text box.

#include "browserfixture.h"

#include "browser/addresses.h"
#include "browser/form7.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using browsertest::BrowserTest;

namespace {
// The log entry the fake view records when asked for the default home address; the start-up load,
// the logo and the home menu item are all expected to produce exactly this entry.
const QString kHome = QStringLiteral("Navigate:http://www.quorvel.example/");
// Expected from both the search button and the Search menu item, so the two must stay in step.
const QString kPortal = QStringLiteral("Navigate:https://www.yahoo.com/");
} // namespace

// Each test gets a newly opened Form7 and the fake view found by its object name, so call logs
// never carry over between tests.
class Form7Test : public BrowserTest
{
protected:
    Form7 *w = nullptr;
    fakes::FakeWebView *view = nullptr;
    void SetUp() override
    {
        BrowserTest::SetUp();
        w = open<Form7>();
        view = fakes::FakeWebViews::in(w, QStringLiteral("WebBrowser1"));
        // A fatal failure here stops the test body from running, so no test dereferences a null
        // view.
        ASSERT_NE(view, nullptr);
    }
};

TEST_F(Form7Test, OpensMaximisedOnTheHomePageWithTheUrlBoxUntouched)
{
    // Exactly one entry means loading the form navigates once, and Text1 keeps its starting text
    // instead of showing the home address.
    EXPECT_EQ(view->calls(), QStringList{kHome});
    EXPECT_EQ(w->Text1->text(), QStringLiteral("http://"));
    EXPECT_EQ(w->Text3->text(), QStringLiteral("mailto:"));
    EXPECT_EQ(w->Text2->text(), QStringLiteral("Notes:"));
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cindervale Aurevo- Trekora 2000"));
}

TEST_F(Form7Test, HomeAddressIsReplacedOnlyThroughTheLibraryNeverTheEnvironment)
{
    // Setting the variable must not change the result, so only setMakerHome can override the home
    // address.
    qputenv("AUREVO_HOME_URL", "file:///tmp/elsewhere.html");
    EXPECT_EQ(addresses::makerHome(), QStringLiteral("http://www.quorvel.example/"));
    qunsetenv("AUREVO_HOME_URL");
    addresses::setMakerHome(QStringLiteral("file:///tmp/home.html"));
    EXPECT_EQ(addresses::makerHome(), QStringLiteral("file:///tmp/home.html"));
    // Passing an empty string restores the default; for example, after the file address above, an
    // empty call brings back the built-in home address.
    addresses::setMakerHome({});
    EXPECT_EQ(addresses::makerHome(), QStringLiteral("http://www.quorvel.example/"));
}

TEST_F(Form7Test, ToolbarLogoAndBrowserMenuCallTheirOperation)
{
    struct Case {
        const char *control; // a button or the logo, else a menu item
        QString call;
    };
    const Case cases[] = {
        {"Command1", QStringLiteral("GoBack")},   {"Command2", QStringLiteral("GoForward")},
        {"Command3", QStringLiteral("Refresh")},  {"Command4", QStringLiteral("Stop")},
        {"Command6", kPortal},                    {"Picture1", kHome},
        {"Menu3aa", QStringLiteral("GoBack")},    {"Menu3ab", QStringLiteral("GoForward")},
        {"Menu3ac", QStringLiteral("Stop")},      {"Menu3ad", QStringLiteral("Refresh")},
        {"Menu3ae", kPortal},                     {"Menu3af", kHome},
    };
    // The call log is cleared before each case, so every case must cause exactly one view call.
    for (const Case &c : cases) {
        view->clearCalls();
        const QString name = QLatin1String(c.control);
        // Menu items are actions rather than widgets, so the widget lookup fails for them and they
        // are triggered by name instead.
        if (auto *control = w->findChild<QWidget *>(name))
            QTest::mouseClick(control, Qt::LeftButton);
        else
            trigger(w, name);
        EXPECT_EQ(view->calls(), QStringList{c.call}) << c.control;
    }
}

TEST_F(Form7Test, PictureButtonsNameThemselvesByTheirTooltip)
{
    for (const char *name : {"Command1", "Command2", "Command3", "Command4", "Command6"}) {
        auto *button = w->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->toolTip().isEmpty());
        // The tooltip doubles as the accessible name, so the two must match for every picture
        // button.
        EXPECT_EQ(button->accessibleName(), button->toolTip()) << name;
    }
    EXPECT_EQ(w->Command6->toolTip(), QStringLiteral("Seach the Internet"));
    EXPECT_EQ(w->Command4->toolTip(), QStringLiteral("Stop the current page from loading"));
}

TEST_F(Form7Test, EnterInAnyTextBoxGoesToTheUrlBoxTextAsTyped)
{
    const QString typed = QStringLiteral(" example.org/a b ");
    w->Text1->setFocus();
    // The text is selected first so the typed characters replace the starting text instead of
    // being appended to it.
    w->Text1->selectAll();
    QTest::keyClicks(w->Text1, typed);
    // Enter in Text2 and Text3 also navigates to Text1's text, and leading, trailing and inner
    // spaces are passed through unchanged.
    for (QLineEdit *box : {w->Text1, w->Text2, w->Text3}) {
        view->clearCalls();
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(view->calls(), QStringList{QStringLiteral("Navigate:") + typed}) << box->objectName().toStdString();
    }
    view->clearCalls();
    QTest::mouseClick(w->Command7, Qt::LeftButton);
    EXPECT_EQ(view->calls(), QStringList{QStringLiteral("Navigate:") + typed});
    EXPECT_EQ(w->Text1->text(), typed);
    // Command7 being the default button is what lets Enter in a box act as a click on it.
    EXPECT_TRUE(w->Command7->isDefault());
}

TEST_F(Form7Test, SendMailButtonHasNoAction)
{
    view->clearCalls();
    QTest::mouseClick(w->Command17, Qt::LeftButton);
    EXPECT_TRUE(view->calls().isEmpty());
    // The program starter is checked as well, so the button must not launch anything either.
    EXPECT_TRUE(starter->calls().isEmpty());
}

TEST_F(Form7Test, UnloadStopsAndFreesTheViewAtOnce)
{
    // A QPointer clears itself when its object is deleted, so a null pointer right after unload
    // shows the view was deleted at once rather than deferred.
    QPointer<fakes::FakeWebView> watched = view;
    forms::runtime().unload(w);
    // Before any deferred delete runs: the page is gone already.
    EXPECT_TRUE(views.log().contains(QStringLiteral("WebBrowser1:shutdown")));
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(forms::runtime().loaded<Form7>(), nullptr);
}
