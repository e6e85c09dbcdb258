// The information windows and the quit confirmation, driven through their buttons
// and frames.

#include "shell/form11.h"
#include "shell/shellforms.h"
#include "support/focusorder.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Empty windows registered under the tool names, so showing the launcher or answering the
// confirmation needs no real tool.
class Stub : public QWidget, public forms::Form
{
public:
    explicit Stub(const QString &name) : forms::Form(this) { setObjectName(name); }
};

class ShellWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &rt = forms::runtime();
        rt.reset();
        // Registers the real shell windows first; the stubs then take the three tool names.
        registerShellForms();
        for (const char *name : {"Form1", "Form7", "Maildesk"})
            rt.registerForm(QLatin1String(name), [name] { return new Stub(QLatin1String(name)); });
        rt.setEndHandler([this] { ++ended; });
        unloadOrder.clear();
        // The connection is kept so TearDown can drop it; otherwise the lambda holding this would
        // outlive the fixture on the shared runtime.
        connect = QObject::connect(&rt, &forms::Runtime::formUnloaded, [this](forms::Form *f) {
            unloadOrder << f->formName();
        });
    }
    void TearDown() override
    {
        QObject::disconnect(connect);
        forms::runtime().setEndHandler({});
    }
    QMetaObject::Connection connect;
    QStringList unloadOrder;
    int ended = 0;
};

TEST_F(ShellWindowsTest, EachWindowAsDesignedAndClosedOnlyTheWaysItAllows)
{
    // Each entry holds the window's name and title, the button that closes it with its caption,
    // and whether the frame's close box unloads it.
    const struct {
        const char *name, *caption, *button, *buttonCaption;
        bool frameCloses;
    } windows[] = {
        {"Form3", "About Cindervale Aurevo(R)", "Command1", "&OK", false},
        {"Form4", "Help for Cindervale Aurevo", "Command1", "&Back", false},
        {"Form5", "Viewing Favorites in Trekora", "SSCommand1", "&OK", true},
        {"Form8", "Local Dirodi Features", "Command1", "&Back", true},
        {"Form9", "Local Dirodi Features", "Command1", "&Back", true},
        {"Form11", "Are you sure?", "Command1", "&No!", false},
    };
    auto &rt = forms::runtime();
    rt.show("Form12"); // keeps the program alive throughout
    for (const auto &w : windows) {
        SCOPED_TRACE(w.name);
        forms::Form *f = rt.form(QLatin1String(w.name));
        ASSERT_NE(f, nullptr);
        rt.show(f);
        QWidget *window = f->widget();
        EXPECT_EQ(window->windowTitle(), QLatin1String(w.caption));
        // A window offers a close box exactly when the frame is meant to close it.
        EXPECT_EQ(bool(window->windowFlags() & Qt::WindowCloseButtonHint), w.frameCloses);

        window->close(); // the frame's close box, or Alt+F4
        // A window without a close box ignores close() and stays loaded; one with a close box is
        // unloaded.
        EXPECT_EQ(rt.isLoaded(f), !w.frameCloses);
        if (!w.frameCloses) {
            auto *button = window->findChild<QPushButton *>(QLatin1String(w.button));
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->text(), QLatin1String(w.buttonCaption));
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_FALSE(rt.isLoaded(f));
        }
        // form() loads the window again after it was unloaded, so its button is tried on every
        // window, including those the frame already closed.
        f = rt.form(QLatin1String(w.name));
        rt.show(f);
        QTest::mouseClick(f->widget()->findChild<QPushButton *>(QLatin1String(w.button)), Qt::LeftButton);
        EXPECT_FALSE(rt.isLoaded(f)) << "its button closes it";
    }
    // Only the launcher shown at the start is still loaded, and the program has not ended.
    EXPECT_EQ(rt.loadedForms().size(), 1);
    EXPECT_EQ(ended, 0);
}

TEST_F(ShellWindowsTest, TheHelpTextsNameThisHost)
{
    // form() loads the window without showing it, which is enough to read its labels.
    auto *known = forms::runtime().form("Form4")->widget();
    const QString text = known->findChild<QLabel *>("Label2")->text();
    EXPECT_EQ(text.count("-->"), 3);
    EXPECT_TRUE(text.contains("Favorites > How to..."));
    // Programs start as the desktop places them: the page promises no minimised window.
    const QString local = forms::runtime().form("Form8")->widget()->findChild<QLabel *>("Label3")->text();
    EXPECT_TRUE(local.contains("cannot ask for them to start minimised")) << local.toStdString();
    auto *about = forms::runtime().form("Form3")->widget();
    EXPECT_EQ(about->findChild<QLabel *>("Picture15")->pixmap().size(), QSize(360, 217));
}

TEST_F(ShellWindowsTest, NoLeavesTheAskingWindowAsItWas)
{
    auto &rt = forms::runtime();
    rt.show("Form12");
    rt.show("Form7");
    // The static_cast relies on the runtime creating a Form11 for that name.
    auto *confirm = static_cast<Form11 *>(rt.form("Form11"));
    rt.show(confirm);
    // Command2 comes first and Command1 next in the tab order, and neither is default, so Enter
    // alone answers neither.
    EXPECT_EQ(tabOrderFrom(confirm->Command2), (QList<QWidget *>{confirm->Command2, confirm->Command1}));
    EXPECT_FALSE(confirm->Command1->isDefault() || confirm->Command2->isDefault());
    // Command1 is the No button: only the confirmation unloads, and the browser Form7 stays
    // loaded.
    QTest::mouseClick(confirm->Command1, Qt::LeftButton);
    EXPECT_EQ(unloadOrder, QStringList{"Form11"});
    EXPECT_NE(rt.loadedForm("Form7"), nullptr);
}

TEST_F(ShellWindowsTest, ConfirmationOpensWithTheFocusOnYesSoSpaceAnswersYes)
{
    auto &rt = forms::runtime();
    rt.show("Form12");
    rt.show("Form7");
    QWidget *focused = nullptr;
    QString focusedName;
    // Inside the modal show, as a person meets the window: wait until it is active,
    // then press Space on whatever holds the focus.
    QTimer::singleShot(0, [&] {
        auto *confirm = static_cast<Form11 *>(rt.loadedForm("Form11"));
        ASSERT_NE(confirm, nullptr);
        // Waiting until the window is active makes the focus widget the one a person would meet.
        ASSERT_TRUE(QTest::qWaitForWindowActive(confirm));
        focused = QApplication::focusWidget();
        // With nothing focused the window is unloaded anyway, so the modal show returns and the
        // name check fails instead of the test hanging.
        if (!focused) {
            rt.unload(confirm);
            return;
        }
        focusedName = focused->objectName();
        QTest::keyClick(focused, Qt::Key_Space);
        // Unloads only if Space did not already answer and unload the window.
        if (rt.isLoaded(confirm))
            rt.unload(confirm); // let the modal show return whatever happened
    });
    rt.show(QStringLiteral("Form11"), forms::ShowStyle::Modal);
    EXPECT_EQ(focusedName, QStringLiteral("Command2"));
    // Yes unloads the confirmation first, then the browser, then the launcher.
    EXPECT_EQ(unloadOrder, (QStringList{"Form11", "Form7", "Form12"})) << "Space answered Yes";
}

TEST_F(ShellWindowsTest, YesUnloadsBrowsersAndLauncherButNotTheMailWindow)
{
    const struct {
        bool mailOpen;
        QStringList order;
        int ended;
    } cases[] = {
        {false, {"Form11", "Form1", "Form12"}, 1},
        {true, {"Form11", "Form1", "Form12"}, 0},
    };
    for (const auto &c : cases) {
        auto &rt = forms::runtime();
        // Each round starts from an empty runtime, with the end count set back to zero.
        rt.reset();
        ended = 0;
        rt.show("Form12");
        if (c.mailOpen)
            rt.setVisible("Maildesk", true);
        rt.show("Form1");
        unloadOrder.clear();
        auto *confirm = static_cast<Form11 *>(rt.form("Form11"));
        rt.show(confirm);
        // Command2 is Yes; the unload order is recorded through the formUnloaded connection.
        QTest::mouseClick(confirm->Command2, Qt::LeftButton);
        EXPECT_EQ(unloadOrder, c.order) << "Form7 was not open: unloading it does nothing";
        // Processes events before counting ends; with the mail window still loaded the program
        // does not end.
        QCoreApplication::processEvents();
        EXPECT_EQ(ended, c.ended);
        EXPECT_EQ(rt.loadedForm("Maildesk") != nullptr, c.mailOpen);
    }
}

} // namespace
