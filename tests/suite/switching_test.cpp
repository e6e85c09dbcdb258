// Switching between the tools and every way the program ends, with the real windows
// of the suite (web views are fakes; the mail window stays offline).

#include "browser/browserforms.h"
#include "mail/mailforms.h"
#include "shell/form12.h"
#include "shell/shellforms.h"
#include "shell/startarguments.h"
#include "support/fakewebview.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace {

// A script of steps, each run once its window is showing. Each poll arms the next
// one before it runs its step (a timer never fires again while its own handler
// runs), so polling goes on inside the nested modal loops that the steps start.
class Script : public QObject
{
public:
    using Action = std::function<void(forms::Form *)>;
    // Steps run strictly in the order added; a step whose window never shows holds back every
    // later one, and finished() stays false.
    void when(const QString &window, Action action) { m_steps.push_back({window, std::move(action)}); }
    // Must be called again once the queue has run dry, because a poll that finds no steps does not
    // re-arm; the mail test's loop does this.
    void start() { arm(); }
    bool finished() const { return m_steps.empty(); }
    // Window names of the steps that ran, in order; tests compare its size with the number queued.
    QStringList done;

private:
    // The timer has this object as its context, so a pending poll is dropped if the Script is
    // destroyed first.
    void arm() { QTimer::singleShot(2, this, [this] { poll(); }); }
    void poll()
    {
        if (m_steps.empty())
            return;
        // Re-arming before the step keeps polling alive while step.action blocks in a nested modal
        // loop; arming afterwards would stall until that loop ended.
        arm();
        forms::Form *f = forms::runtime().loadedForm(m_steps.front().window);
        // A window that is not loaded or not yet visible is retried on the next poll without using
        // up the step.
        if (!f || !f->widget()->isVisible())
            return;
        // The step leaves the queue before it runs, so a poll inside its modal loop moves on to
        // the next step instead of running this one again.
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        done << step.window;
        step.action(f); // may block in a modal loop; polling goes on inside it
    }
    struct Step {
        QString window;
        Action action;
    };
    std::deque<Step> m_steps;
};

void trigger(forms::Form *f, const char *action)
{
    // ASSERT_NE in a void helper only returns from the helper on failure, so the test itself goes
    // on after a missing action or button.
    auto *a = f->widget()->findChild<QAction *>(QLatin1String(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

void click(forms::Form *f, const char *button)
{
    auto *b = f->widget()->findChild<QAbstractButton *>(QLatin1String(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4));
}

class SuiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test starts from a reset runtime with only the launcher shown; the end handler
        // counts ends instead of quitting the program.
        auto &rt = forms::runtime();
        rt.reset();
        registerShellForms();
        registerBrowserForms();
        registerMailForms();
        rt.setEndHandler([this] { ++ended; });
        launcher = rt.get<Form12>();
        rt.show(launcher);
    }
    // Cleared so an end after this fixture is gone does not touch its ended counter.
    void TearDown() override { forms::runtime().setEndHandler({}); }

    // Picks a launcher option and presses Continue; returns when Continue returns.
    void choose(QRadioButton *option)
    {
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, 6));
        QTest::mouseClick(launcher->Command1, Qt::LeftButton);
    }
    QStringList loaded() const
    {
        QStringList names;
        for (forms::Form *f : forms::runtime().loadedForms())
            names << f->formName();
        return names;
    }

    // Declared first, so it is built before and destroyed after the launcher pointer and the
    // script.
    fakes::FakeWebViews views;
    Form12 *launcher = nullptr;
    int ended = 0;
    Script script;
};

TEST_F(SuiteTest, SwitchingBackAndForthThenClosingReturnsToTheLauncher)
{
    // Three round trips of two switches plus the final close make the 7 steps checked below, all
    // run inside the single choose call.
    for (int i = 0; i < 3; ++i) {
        script.when("Form7", [](forms::Form *f) { trigger(f, "Menu2a"); });
        script.when("Form1", [](forms::Form *f) { trigger(f, "Menu3a"); });
    }
    script.when("Form7", [this](forms::Form *f) {
        // Fails only if the launcher and its Continue are enabled while the browser is not modal;
        // disabled launcher input or a modal browser both pass.
        EXPECT_FALSE(launcher->isEnabled() && launcher->Command1->isEnabled() && !f->widget()->isModal())
            << "the launcher takes no input under a browser window";
        f->widget()->close();
    });
    script.start();
    choose(launcher->Option2);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(script.done.size(), 7);
    EXPECT_EQ(loaded(), QStringList{"Form12"}) << "each switch unloaded the window it left";
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(launcher->Option2->isChecked());
    EXPECT_TRUE(launcher->Command1->isEnabled());
}

TEST_F(SuiteTest, OpenMailFromABrowserLeavesLauncherAndMailOpen)
{
    // Each pass queues one step and starts the script again, since the previous pass left it empty
    // and unarmed.
    for (const char *browser : {"Form7", "Form1"}) {
        script.when(QLatin1String(browser), [](forms::Form *f) { trigger(f, "pho2"); });
        script.start();
        choose(QLatin1String(browser) == QLatin1String("Form7") ? launcher->Option2 : launcher->Option1);
        EXPECT_TRUE(script.finished());
        EXPECT_EQ(loaded(), (QStringList{"Form12", "Maildesk"}));
        EXPECT_TRUE(forms::runtime().loadedForm("Maildesk")->widget()->isVisible());
        EXPECT_TRUE(launcher->isEnabled());
    }
}

TEST_F(SuiteTest, ExitYesWithMailOpenKeepsTheProgramRunning)
{
    // The mail window is opened first, so it is the one window expected to remain after the
    // browser's exit.
    choose(launcher->Option3);
    script.when("Form1", [](forms::Form *f) { trigger(f, "menu1a"); });
    script.when("Form11", [](forms::Form *f) { click(f, "Command2"); });
    script.start();
    choose(launcher->Option1);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(loaded(), QStringList{"Maildesk"});
    // Lets any queued end request run before ended is read, so an end delivered later would still
    // be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 0);
}

TEST_F(SuiteTest, ExitNoLeavesTheBrowserAsItWas)
{
    script.when("Form7", [](forms::Form *f) {
        auto *box = f->widget()->findChild<QLineEdit *>("Text1");
        box->setText("typed");
        trigger(f, "Menu1a");
        EXPECT_EQ(box->text(), "typed");
        EXPECT_TRUE(forms::runtime().isLoaded(f));
        // The step closes the browser itself; the Form11 step that follows answers what that close
        // shows.
        f->widget()->close();
    });
    script.when("Form11", [](forms::Form *f) { click(f, "Command1"); });
    script.start();
    choose(launcher->Option2);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(loaded(), QStringList{"Form12"});
}

TEST_F(SuiteTest, AfterQuittingTheLauncherTheMailWindowsRoadsEndTheProgram)
{
    // Launcher quit while mail is open; the mail window's launcher item then ends it.
    choose(launcher->Option3);
    // The second choose uses Option4 with mail still open; only Maildesk is then expected to be
    // loaded.
    choose(launcher->Option4);
    EXPECT_EQ(loaded(), QStringList{"Maildesk"});
    trigger(forms::runtime().loadedForm("Maildesk"), "pho1");
    // Lets a queued end run before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1);

    // Again, but through the single-pane window, whose launcher item ends it.
    forms::runtime().reset();
    ended = 0;
    // The second half starts from a reset runtime with only Maildesk shown, not from the launcher.
    forms::runtime().setVisible("Maildesk", true);
    script.when("Form7", [](forms::Form *f) { trigger(f, "pho1"); });
    script.start();
    // Returns only after Form7's step has run, so finished() and the empty window list can be
    // checked straight after.
    trigger(forms::runtime().loadedForm("Maildesk"), "pho2");
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(loaded().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1) << "not when the mail window went, only when the last window did";
}

TEST_F(SuiteTest, InformationWindowsOpenModallyFromTheirMenus)
{
    // Each case names the tool window, its menu item, the window that item should open and the
    // button that closes it.
    const struct {
        const char *tool, *item, *window, *button;
    } cases[] = {
        {"Form1", "menu2b", "Form3", "Command1"},    {"Form7", "Menu5b", "Form3", "Command1"},
        {"Maildesk", "About", "Form3", "Command1"},  {"Form1", "menu2a", "Form4", "Command1"},
        {"Form7", "Menu5a", "Form4", "Command1"},    {"Form1", "fav1b", "Form5", "SSCommand1"},
        {"Form7", "fav1b", "Form5", "SSCommand1"},   {"Form1", "locsys2", "Form8", "Command1"},
        {"Form7", "locsysfea", "Form8", "Command1"}, {"Form1", "cusfeats", "Form9", "Command1"},
        {"Form7", "cusfeat", "Form9", "Command1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " " + c.item);
        forms::Form *tool = forms::runtime().form(QLatin1String(c.tool));
        forms::runtime().show(tool);
        bool modal = false;
        // Captures c and modal by reference; trigger below blocks until the window closes, so the
        // step runs while both are still in scope.
        script.when(QLatin1String(c.window), [&](forms::Form *f) {
            modal = f->widget()->isModal();
            click(f, c.button);
        });
        script.start();
        trigger(tool, c.item); // returns once the window is closed
        EXPECT_TRUE(script.finished());
        EXPECT_TRUE(modal);
        EXPECT_EQ(forms::runtime().loadedForm(QLatin1String(c.window)), nullptr);
        EXPECT_TRUE(forms::runtime().isLoaded(tool));
        // Unloaded after each case so the next case starts from its own tool.
        forms::runtime().unload(tool);
    }
}

} // namespace

// What the program opens at start for its command line (shell/startarguments).
TEST_F(SuiteTest, AStartAddressOpensTheSinglePaneBrowserOnItOverTheLauncher)
{
    const QString address = QStringLiteral("https://example.org/page.html");
    QStringList messages;
    forms::setMessageBoxPresenter([&](const QString &text) { messages << text; });
    QString shown;
    bool modal = false, launcherUnder = false;
    // Records what the browser showed, whether it was modal and whether the launcher was visible
    // under it, then closes the browser.
    script.when("Form7", [&](forms::Form *f) {
        shown = views.find(QStringLiteral("WebBrowser1"))->lastAddress();
        modal = f->widget()->isModal();
        launcherUnder = launcher->isVisible();
        f->widget()->close();
    });
    script.start();
    startarguments::startSuite({startarguments::StartRequest::Kind::Browse, address, {}});
    // Waited for with qWaitFor, which gives up after its default timeout, instead of being read
    // right after startSuite.
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.finished() && !forms::runtime().loadedForm("Form7"); }));
    EXPECT_EQ(shown, address);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(launcherUnder);
    EXPECT_EQ(loaded(), QStringList{"Form12"}) << "closing the browser leaves the launcher, as after Continue";
    EXPECT_TRUE(messages.isEmpty());
    // Cleared so the capturing lambda, which refers to this test's locals, is not called once they
    // are gone.
    forms::setMessageBoxPresenter({});
}

TEST_F(SuiteTest, ARefusedStartArgumentIsExplainedAndOnlyTheLauncherOpens)
{
    QStringList messages;
    forms::setMessageBoxPresenter([&](const QString &text) { messages << text; });
    // The refused request carries its explanation in the third field; exactly that text is
    // expected as the only message.
    startarguments::startSuite({startarguments::StartRequest::Kind::Refused, {}, QStringLiteral("cannot open it")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{QStringLiteral("cannot open it")});
    EXPECT_EQ(loaded(), QStringList{"Form12"});
    EXPECT_TRUE(launcher->isVisible());
    forms::setMessageBoxPresenter({});
}
