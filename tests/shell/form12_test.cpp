// The launcher, driven through its real controls.

#include "shell/form12.h"
#include "support/focusorder.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Stands in for a tool window: records how it was shown.
class ToolStub : public QWidget, public forms::Form
{
public:
    // Hands itself to forms::Form, and the tests reach the window through widget(); the object
    // name set here is the key for the load count.
    explicit ToolStub(const QString &name) : forms::Form(this) { setObjectName(name); }
    // Each load adds one under the window's name, so a count of 2 after two rounds shows the
    // window was loaded anew rather than reshown.
    void Form_Load() override { ++loads[objectName()]; }
    // Shared by every stub and cleared in SetUp, so counts never carry over between tests.
    static inline QHash<QString, int> loads;
};

class LauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &rt = forms::runtime();
        // Clears forms left loaded by an earlier test before anything is registered or shown.
        rt.reset();
        ToolStub::loads.clear();
        // Counts ends of the program instead of letting them end the test run.
        rt.setEndHandler([this] { ++ended; });
        // Registering factories under the launcher's target names makes the launcher create stubs
        // instead of the real tools.
        for (const char *name : {"Form1", "Form7", "Maildesk"})
            rt.registerForm(QLatin1String(name), [name] { return new ToolStub(QLatin1String(name)); });
        launcher = rt.get<Form12>();
        rt.show(launcher);
    }
    void TearDown() override { forms::runtime().setEndHandler({}); }

    // Closes the modal tool window once its show has started, noting that it was modal.
    void closeModalToolSoon(const QString &name)
    {
        // A zero-delay timer runs inside the event loop that the modal show enters, so the window
        // can be inspected after the click has started showing it.
        QTimer::singleShot(0, [this, name] {
            forms::Form *f = forms::runtime().loadedForm(name);
            ASSERT_NE(f, nullptr);
            // Records that the tool was both modal and on screen at the moment it was closed.
            shownModal = f->widget()->isModal() && f->widget()->isVisible();
            f->widget()->close(); // its close box
        });
    }

    Form12 *launcher = nullptr;
    int ended = 0;
    bool shownModal = false;
};

TEST_F(LauncherTest, OpensAsDesigned)
{
    EXPECT_FALSE(launcher->Command1->isEnabled());
    for (QRadioButton *o : {launcher->Option1, launcher->Option2, launcher->Option3, launcher->Option4})
        EXPECT_FALSE(o->isChecked()) << o->objectName().toStdString();
    EXPECT_EQ(launcher->Option1->text(), "Multi-Pane");
    EXPECT_EQ(launcher->Option2->text(), "Single-Pane");
    EXPECT_EQ(launcher->Option3->text(), "Belmora");
    EXPECT_EQ(launcher->Option4->text(), "Quit Aurevo");
    EXPECT_EQ(launcher->Command1->text(), "&Continue...");
    EXPECT_EQ(launcher->Label1->text(), QString(10, ' ') + "Welcome to Cindervale Aurevo" + QString(38, ' ') + "Version 4.10");
    EXPECT_EQ(launcher->size(), QSize(355, 299));
    EXPECT_EQ(launcher->Image1->pixmap().size(), QSize(360, 217));
    EXPECT_EQ(launcher->Option2->geometry(), QRect(268, 256, 81, 25));

    // CustomizeWindowHint without any title or button hint leaves a frame with no caption bar, and
    // so no close box.
    const Qt::WindowFlags flags = launcher->windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(launcher->Command1->isDefault());

    // Focus order: Continue, Quit, Multi-Pane, Single-Pane, Belmora (frame and label take none).
    launcher->Command1->setEnabled(true);
    // Command1 is enabled just before this, since a disabled button takes no part in the tab
    // order.
    EXPECT_EQ(tabOrderFrom(launcher->Command1), (QList<QWidget *>{launcher->Command1, launcher->Option4, launcher->Option1,
                                       launcher->Option2, launcher->Option3}));
}

TEST_F(LauncherTest, AnyWayOfChoosingEnablesContinue)
{
    struct Way {
        const char *name;
        std::function<void(QRadioButton *)> choose;
    };
    const Way ways[] = {
        {"mouse", [](QRadioButton *o) { QTest::mouseClick(o, Qt::LeftButton, {}, QPoint(6, o->height() / 2)); }},
        {"keyboard", [](QRadioButton *o) { o->setFocus(); QTest::keyClick(o, Qt::Key_Space); }},
        {"accessibility", [](QRadioButton *o) {
             QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(o);
             // What a screen reader offers for an option: its first action.
             ai->actionInterface()->doAction(ai->actionInterface()->actionNames().value(0));
         }},
    };
    // For every way and every option, the launcher is unloaded and reloaded, so Continue starts
    // disabled again and no option is left checked.
    for (const Way &way : ways) {
        for (int i = 0; i < 4; ++i) {
            forms::runtime().unload(launcher);
            launcher = forms::runtime().get<Form12>();
            forms::runtime().show(launcher);
            QRadioButton *o = QList<QRadioButton *>{launcher->Option1, launcher->Option2, launcher->Option3,
                                                   launcher->Option4}[i];
            ASSERT_FALSE(launcher->Command1->isEnabled());
            way.choose(o);
            EXPECT_TRUE(o->isChecked()) << way.name << " " << o->objectName().toStdString();
            EXPECT_TRUE(launcher->Command1->isEnabled()) << way.name << " " << o->objectName().toStdString();
        }
    }
}

TEST_F(LauncherTest, BrowserChoicesShowModallyAndReturnWhenClosed)
{
    const struct {
        // A pointer to member lets one table name which option to click on each launcher.
        QRadioButton *Form12::*option;
        const char *window;
    } cases[] = {{&Form12::Option1, "Form1"}, {&Form12::Option2, "Form7"}};
    for (const auto &c : cases) {
        QTest::mouseClick(launcher->*c.option, Qt::LeftButton, {}, QPoint(6, 6));
        // Two rounds per window check that it is loaded again each time and that the launcher
        // keeps its choice.
        for (int round = 1; round <= 2; ++round) {
            shownModal = false;
            closeModalToolSoon(QLatin1String(c.window));
            // The click stays inside the modal show until closeModalToolSoon's timer closes the
            // tool, so the checks below run after the show has returned.
            QTest::mouseClick(launcher->Command1, Qt::LeftButton);
            EXPECT_TRUE(shownModal) << c.window;
            EXPECT_EQ(ToolStub::loads.value(QLatin1String(c.window)), round) << "opened anew, start pages again";
            // Closing the tool unloads it rather than hiding it.
            EXPECT_EQ(forms::runtime().loadedForm(QLatin1String(c.window)), nullptr);
            EXPECT_TRUE(forms::runtime().isLoaded(launcher));
            EXPECT_TRUE((launcher->*c.option)->isChecked());
            EXPECT_TRUE(launcher->Command1->isEnabled());
        }
    }
    // No round ends the program, because the launcher stays loaded throughout.
    EXPECT_EQ(ended, 0);
}

TEST_F(LauncherTest, MailChoiceRunsBesideTheLauncher)
{
    QTest::mouseClick(launcher->Option3, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(launcher->Command1, Qt::LeftButton);
    forms::Form *mail = forms::runtime().loadedForm("Maildesk");
    ASSERT_NE(mail, nullptr);
    EXPECT_TRUE(mail->widget()->isVisible());
    EXPECT_FALSE(mail->widget()->isModal());

    // A second Continue while the mail window is visible neither loads it again nor replaces it;
    // its load count stays 1.
    QTest::mouseClick(launcher->Command1, Qt::LeftButton);
    EXPECT_EQ(forms::runtime().loadedForm("Maildesk"), mail) << "already visible: unchanged";
    EXPECT_EQ(ToolStub::loads.value("Maildesk"), 1);

    // Quitting the launcher now leaves the mail window running.
    QTest::mouseClick(launcher->Option4, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(launcher->Command1, Qt::LeftButton);
    // Quit unloads the launcher itself, leaving only the mail window loaded.
    EXPECT_EQ(forms::runtime().loadedForm("Form12"), nullptr);
    EXPECT_EQ(forms::runtime().loadedForms(), QList<forms::Form *>{mail});
    // Lets a queued end handler run before counting; it must not, since a window is still loaded.
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 0);
}

TEST_F(LauncherTest, QuitAloneEndsTheProgram)
{
    QTest::mouseClick(launcher->Option4, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(launcher->Command1, Qt::LeftButton);
    // With no other window open, quitting leaves nothing loaded, and the end handler runs once
    // events are processed.
    EXPECT_TRUE(forms::runtime().loadedForms().isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1);
}

} // namespace
