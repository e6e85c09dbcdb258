// Switching between the tools from the browser windows' Aurevo and View menus, the
// Exit item and the Help items, at the level of the forms runtime.

#include "browserfixture.h"

#include "browser/form1.h"
#include "browser/form7.h"

using browsertest::BrowserTest;

// Its helper checks whether a form is loaded by its name alone, without keeping any pointer to it.
class SwitchingTest : public BrowserTest
{
protected:
    bool loaded(const char *name) const { return forms::runtime().loadedForm(QLatin1String(name)) != nullptr; }
};

TEST_F(SwitchingTest, SwitchUnloadsTheWindowThenShowsTheOtherModallyFromTheSameCommand)
{
    struct Case {
        const char *from;
        const char *item;
        const char *to;
    };
    const Case cases[] = {
        {"Form7", "Menu2a", "Form1"},
        {"Form7", "pho3", "Form1"},
        {"Form1", "Menu3a", "Form7"},
        {"Form1", "pho3", "Form7"},
    };
    for (const Case &c : cases) {
        forms::runtime().show(QLatin1String(c.from));
        QWidget *from = forms::runtime().loadedForm(QLatin1String(c.from))->widget();
        views.clearLog();
        bool sawTarget = false;
        // The target opens modally from inside the trigger, so these checks run while the command
        // that switched windows is still in progress.
        whenModal([&](QWidget *modal) {
            // Inside the target's modal loop: the old window and its pages are gone.
            sawTarget = modal->objectName() == QLatin1String(c.to);
            EXPECT_FALSE(loaded(c.from));
            EXPECT_TRUE(views.log().contains(QStringLiteral("WebBrowser1:shutdown")));
            // The target is unloaded by name to end its modal loop, so that the trigger call can
            // return.
            forms::runtime().unload(modal->objectName());
        });
        trigger(from, QLatin1String(c.item));
        EXPECT_TRUE(sawTarget) << c.from << " " << c.item;
        EXPECT_FALSE(loaded(c.from));
        EXPECT_FALSE(loaded(c.to));
        // Form12 must still be loaded after each switch, and `ended` staying at 0 shows the
        // program did not end.
        EXPECT_TRUE(loaded("Form12"));
        EXPECT_EQ(ended, 0);
    }
}

TEST_F(SwitchingTest, ChainOfSwitchesEndsBackAtTheLauncher)
{
    // Single to multi and back three times, then the single-pane window's close box.
    int switches = 0;
    // Each step registers itself again before it triggers, because the next window's modal loop
    // starts inside that trigger call.
    std::function<void(QWidget *)> step = [&](QWidget *modal) {
        if (switches < 6) {
            ++switches;
            whenModal(step);
            // The item is chosen by the current window: Form7 switches with Menu2a and Form1 with
            // Menu3a.
            trigger(modal, QLatin1String(modal->objectName() == QLatin1String("Form7") ? "Menu2a" : "Menu3a"));
        } else {
            // After six switches the window in front is Form7 again, because each switch
            // alternates the window; closing it lets every nested loop return.
            modal->close();
        }
    };
    whenModal(step);
    // Only returns once the whole chain has unwound, which is why the counts can be checked
    // straight after.
    forms::runtime().show(QStringLiteral("Form7"), forms::ShowStyle::Modal);
    EXPECT_EQ(switches, 6);
    EXPECT_FALSE(loaded("Form7"));
    EXPECT_FALSE(loaded("Form1"));
    EXPECT_TRUE(loaded("Form12"));
    EXPECT_EQ(ended, 0);
}

TEST_F(SwitchingTest, LauncherAndMailItemsOnlyUnloadTheWindow)
{
    for (const char *window : {"Form7", "Form1"}) {
        forms::runtime().show(QLatin1String(window));
        shown.clear();
        // pho1 shows no window; it only unloads the browser, while Form12 stays loaded.
        trigger(forms::runtime().loadedForm(QLatin1String(window))->widget(), QStringLiteral("pho1"));
        EXPECT_FALSE(loaded(window));
        EXPECT_TRUE(shown.isEmpty());
        EXPECT_TRUE(loaded("Form12"));

        forms::runtime().show(QLatin1String(window));
        // pho2 unloads the browser and shows Maildesk, which is unloaded afterwards so the next
        // window starts from the same state.
        trigger(forms::runtime().loadedForm(QLatin1String(window))->widget(), QStringLiteral("pho2"));
        EXPECT_FALSE(loaded(window));
        EXPECT_EQ(shown, QStringList{QStringLiteral("Maildesk")});
        EXPECT_TRUE(loaded("Maildesk"));
        EXPECT_TRUE(loaded("Form12"));
        forms::runtime().unload(QStringLiteral("Maildesk"));
    }
    EXPECT_EQ(ended, 0);
}

TEST_F(SwitchingTest, LauncherItemEndsTheProgramWhenNothingElseIsLoaded)
{
    forms::runtime().show(QStringLiteral("Form7"));
    // Form12 is unloaded first, so that the browser window is the only form loaded.
    forms::runtime().unload(QStringLiteral("Form12"));
    trigger(forms::runtime().loadedForm(QStringLiteral("Form7"))->widget(), QStringLiteral("pho1"));
    // Processing events lets the end that was queued by the handler run before the count is
    // checked.
    QCoreApplication::processEvents(); // the end comes once the handler has returned
    EXPECT_EQ(ended, 1);
}

TEST_F(SwitchingTest, ExitAndHelpItemsOpenTheirWindowModallyAndKeepTheBrowser)
{
    struct Case {
        const char *window;
        const char *item;
        const char *opens;
    };
    const Case cases[] = {
        {"Form7", "Menu1a", "Form11"},    {"Form7", "Menu5a", "Form4"}, {"Form7", "locsysfea", "Form8"},
        {"Form7", "cusfeat", "Form9"},    {"Form7", "Menu5b", "Form3"}, {"Form1", "menu1a", "Form11"},
        {"Form1", "menu2a", "Form4"},     {"Form1", "locsys2", "Form8"}, {"Form1", "cusfeats", "Form9"},
        {"Form1", "menu2b", "Form3"},
    };
    for (const Case &c : cases) {
        forms::runtime().show(QLatin1String(c.window));
        auto *w = forms::runtime().loadedForm(QLatin1String(c.window))->widget();
        shown.clear();
        views.clearLog();
        trigger(w, QLatin1String(c.item));
        // Exactly one form is shown per item, and the browser stays loaded with no view calls.
        EXPECT_EQ(shown, QStringList{QLatin1String(c.opens)}) << c.item;
        EXPECT_TRUE(loaded(c.window)) << c.item;
        EXPECT_TRUE(views.log().isEmpty()) << c.item;
    }
}

TEST_F(SwitchingTest, LayoutItemKeepsItsMarkAndDoesNothing)
{
    for (const auto &[window, item] : {std::pair{"Form7", "menu3b"}, std::pair{"Form1", "Menu3b"}}) {
        forms::runtime().show(QLatin1String(window));
        QAction *mark = action(forms::runtime().loadedForm(QLatin1String(window))->widget(), QLatin1String(item));
        views.clearLog();
        // Triggering the action directly still leaves the mark checked, so the current layout item
        // can never be turned off.
        mark->trigger();
        EXPECT_TRUE(mark->isChecked());
        EXPECT_TRUE(loaded(window));
        EXPECT_TRUE(views.log().isEmpty());
    }
}
