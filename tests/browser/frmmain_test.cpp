// The Open File dialog: Browse with the scripted common dialog, Open with the typed
// text unchanged, and which window's view shows the location.

#include "browserfixture.h"

#include "browser/form1.h"
#include "browser/form7.h"
#include "browser/frmmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using browsertest::BrowserTest;

// The dialog runs its own modal loop, so each test's checks have to run inside a callback that
// fires while the dialog is showing.
class FrmMainTest : public BrowserTest
{
protected:
    // Opens the dialog from the window's File ▸ Open and runs `inside` while it shows.
    void openFrom(QWidget *window, const char *item, std::function<void(frmMain *)> inside)
    {
        // The callback is registered before the menu item is triggered, because the trigger does
        // not return until the modal dialog has closed.
        whenModal([inside = std::move(inside)](QWidget *modal) {
            auto *dialog = qobject_cast<frmMain *>(modal);
            ASSERT_NE(dialog, nullptr);
            inside(dialog);
            // Leave the dialog if the step did not.
            if (forms::runtime().isLoaded(dialog))
                dialog->Command4_Click();
        });
        trigger(window, QLatin1String(item));
    }
};

TEST_F(FrmMainTest, BrowseSetsTheDialogAndCancelKeepsTheTypedText)
{
    auto *w = open<Form7>();
    // The scripted common dialog answers the next Browse with a cancel.
    dialogs->cancel();
    QString after;
    openFrom(w, "Open", [&](frmMain *d) {
        EXPECT_TRUE(d->txtFile->text().isEmpty());
        QTest::keyClicks(d->txtFile, QStringLiteral("typed.htm"));
        QTest::mouseClick(d->cmdSelectFile, Qt::LeftButton);
        // The text is captured after Browse returns, and the dialog must still be loaded, so a
        // cancel neither clears the box nor closes the window.
        after = d->txtFile->text();
        EXPECT_TRUE(forms::runtime().isLoaded(d));
    });
    EXPECT_EQ(after, QStringLiteral("typed.htm"));
    ASSERT_EQ(dialogs->shown().size(), 1);
    const auto &s = dialogs->shown()[0];
    EXPECT_EQ(s.kind, fakes::FakeCommonDialog::Kind::Open);
    // The request asks for an error on cancel, and the single record checks every field the dialog
    // was given.
    EXPECT_TRUE(s.cancelError);
    EXPECT_EQ(s.dialogTitle, QStringLiteral("Select file to view"));
    EXPECT_EQ(s.filter, QStringLiteral("All Files | *.*"));
    EXPECT_EQ(s.filterIndex, 1);
    EXPECT_EQ(s.flags, 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(FrmMainTest, PickedFileReplacesTheTextAndTheEditedTextIsOpened)
{
    auto *w = open<Form7>();
    auto *view = fakes::FakeWebViews::in(w, QStringLiteral("WebBrowser1"));
    view->clearCalls();
    dialogs->pickFile(QStringLiteral("/home/user/page.htm"));
    openFrom(w, "Open", [&](frmMain *d) {
        QTest::keyClicks(d->txtFile, QStringLiteral("typed"));
        QTest::mouseClick(d->cmdSelectFile, Qt::LeftButton);
        // Whatever was typed before Browse is replaced by the picked path.
        EXPECT_EQ(d->txtFile->text(), QStringLiteral("/home/user/page.htm"));
        EXPECT_TRUE(view->calls().isEmpty()); // nothing opened yet
        // The new keystrokes are appended to the picked path, so the view receives
        // "/home/user/page.htm#part " with its trailing space intact.
        QTest::keyClicks(d->txtFile, QStringLiteral("#part "));
        QTest::mouseClick(d->cmdView, Qt::LeftButton);
        EXPECT_FALSE(forms::runtime().isLoaded(d));
    });
    EXPECT_EQ(view->calls(), QStringList{QStringLiteral("Navigate:/home/user/page.htm#part ")});
}

TEST_F(FrmMainTest, EnterActsAsOpenAndAnEmptyBoxStillNavigates)
{
    auto *w = open<Form7>();
    auto *view = fakes::FakeWebViews::in(w, QStringLiteral("WebBrowser1"));
    view->clearCalls();
    openFrom(w, "Open", [&](frmMain *d) {
        d->txtFile->setFocus();
        QTest::keyClick(d->txtFile, Qt::Key_Return);
        EXPECT_FALSE(forms::runtime().isLoaded(d));
    });
    // With nothing typed, Enter still navigates and passes an empty address.
    EXPECT_EQ(view->calls(), QStringList{QStringLiteral("Navigate:")});
    EXPECT_EQ(forms::runtime().loaded<frmMain>(), nullptr);
}

TEST_F(FrmMainTest, CancelOpensNothing)
{
    auto *w = open<Form7>();
    auto *view = fakes::FakeWebViews::in(w, QStringLiteral("WebBrowser1"));
    view->clearCalls();
    openFrom(w, "Open", [&](frmMain *d) {
        d->txtFile->setText(QStringLiteral("x.htm"));
        QTest::mouseClick(d->Command4, Qt::LeftButton);
    });
    // Text set before Cancel is dropped: the view is never called and the dialog is unloaded.
    EXPECT_TRUE(view->calls().isEmpty());
    EXPECT_EQ(forms::runtime().loaded<frmMain>(), nullptr);
}

TEST_F(FrmMainTest, FromTheMultiPaneWindowTheLocationShowsInBrowserOne)
{
    auto *w = open<Form1>();
    // A tab other than the first is brought to the front, to show that opening a file neither
    // needs nor changes the front tab.
    w->SSTab1->setCurrentIndex(3);
    views.clearLog();
    openFrom(w, "open", [&](frmMain *d) {
        d->txtFile->setText(QStringLiteral("C:\\My Documents\\a.htm"));
        QTest::mouseClick(d->cmdView, Qt::LeftButton);
    });
    // The shared log holds a single entry, so only WebBrowser1 is navigated and no other view in
    // the window is touched.
    EXPECT_EQ(views.log(), QStringList{QStringLiteral("WebBrowser1:Navigate:C:\\My Documents\\a.htm")});
    EXPECT_EQ(fakes::FakeWebViews::in(w, QStringLiteral("WebBrowser1"))->lastAddress(),
              QStringLiteral("C:\\My Documents\\a.htm"));
    // No hidden single-pane window was loaded to take it.
    EXPECT_EQ(forms::runtime().loaded<Form7>(), nullptr);
    EXPECT_EQ(w->SSTab1->currentIndex(), 3);
}

TEST_F(FrmMainTest, LabelAmpersandIsAnAccessKeyForTheLocationBox)
{
    // The dialog is obtained from the runtime without being opened from a window, so only its
    // static setup is checked.
    auto *d = forms::runtime().get<frmMain>();
    // Label1's buddy is the text box, which makes the label's ampersand move focus to the location
    // box.
    EXPECT_EQ(d->Label1->buddy(), d->txtFile);
    EXPECT_TRUE(d->cmdView->isDefault());
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Open File in Aurevo"));
    EXPECT_TRUE(d->font().bold());
    EXPECT_FALSE(d->txtFile->font().bold());
}
