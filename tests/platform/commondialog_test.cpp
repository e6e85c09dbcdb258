// The common dialog control: its filter text, CancelError, settings kept between
// uses, and the real dialogs behind it (file, print, printer setup).

#include "platform/commondialog.h"
#include "platform/error.h"
#include "support/fakecommondialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using platform::CommonDialog;

namespace {

// Polls every 10 ms, using single-shot timers on the application, for an active modal widget, and
// runs step on it once one appears. After the given number of tries it gives up without a word:
// 500 tries at 10 ms is about five seconds. It must be queued before the show call, because that
// call blocks in the dialog's own loop. The lambda is mutable so that step can be moved on into
// the next try.
void whenModal(std::function<void(QWidget *)> step, int tries = 500)
{
    QTimer::singleShot(10, qApp, [step = std::move(step), tries]() mutable {
        if (QWidget *modal = QApplication::activeModalWidget())
            step(modal);
        else if (tries > 0)
            whenModal(std::move(step), tries - 1);
    });
}

// The error number a call raises, or 0.
int errorOf(const std::function<void()> &call)
{
    // Only platform::Error is caught; any other exception passes out of errorOf.
    try {
        call();
    } catch (const platform::Error &e) {
        return e.Number();
    }
    return 0;
}

} // namespace

// Filter text alternates description and patterns, separated by bars. Each pair becomes
// "description (patterns)", with the patterns split on ';', trimmed and joined by blanks. A bar
// with nothing after it gives "(*)". Text with no bar at all gives no filters.
TEST(CommonDialogFilterTest, FilterTextBecomesHostFilters)
{
    struct Case {
        const char *filter;
        QStringList qtFilters;
    };
    const Case cases[] = {
        // Blanks around the bar stay in the description; "*.*" matches files without a dot too.
        {"All Files | *.*", {"All Files  (*)"}},
        {"Pages (*.htm)|*.htm;*.html|Text|*.txt", {"Pages (*.htm) (*.htm *.html)", "Text (*.txt)"}},
        {"Pictures| *.gif ; *.jpg |All|*.*", {"Pictures (*.gif *.jpg)", "All (*)"}},
        {"Odd|", {"Odd (*)"}},
        {"No pattern", {}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::qtNameFilters(platform::parseFileFilter(QLatin1String(c.filter))), c.qtFilters) << c.filter;
}

TEST(CommonDialogFakeTest, CancelRaisesOnlyWithCancelErrorAndSettingsStay)
{
    // The fake stands in for the real dialogs until the presenter is reset at the end of the test.
    auto fake = fakes::FakeCommonDialog::install();
    CommonDialog dialog;
    dialog.DialogTitle = QStringLiteral("Pick");
    dialog.FileName = QStringLiteral("/kept");

    // Without CancelError, a cancel raises nothing and FileName keeps its value.
    fake->cancel();
    EXPECT_EQ(errorOf([&] { dialog.ShowOpen(); }), 0);
    EXPECT_EQ(dialog.FileName, QStringLiteral("/kept"));

    dialog.CancelError = true;
    // Member function pointers run the same cancel check on the open, printer and font dialogs.
    for (auto show : {&CommonDialog::ShowOpen, &CommonDialog::ShowPrinter, &CommonDialog::ShowFont}) {
        fake->cancel();
        EXPECT_EQ(errorOf([&] { (dialog.*show)(); }), platform::errors::CommonDialogCancel);
    }
    // A picked file sets FileName to the full path and FileTitle to its last part.
    fake->pickFile(QStringLiteral("/tmp/dir/page.htm"));
    EXPECT_EQ(errorOf([&] { dialog.ShowOpen(); }), 0);
    EXPECT_EQ(dialog.FileName, QStringLiteral("/tmp/dir/page.htm"));
    EXPECT_EQ(dialog.FileTitle, QStringLiteral("page.htm"));
    // Every use saw the settings of the one before.
    for (const auto &s : fake->shown())
        EXPECT_EQ(s.dialogTitle, QStringLiteral("Pick"));
    // Resets the presenter; each host test below does the same before it starts.
    platform::setCommonDialogPresenter(nullptr);
}

TEST(CommonDialogHostTest, FileDialogReturnsThePickedFileAndItsTitle)
{
    platform::setCommonDialogPresenter(nullptr);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("README"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    CommonDialog dialog;
    dialog.CancelError = true;
    dialog.DialogTitle = QStringLiteral("Select file to view");
    dialog.Filter = QStringLiteral("All Files | *.*");
    dialog.FilterIndex = 1;
    dialog.FileName = path;
    QStringList filters;
    QString title;
    // Queued before ShowOpen, because ShowOpen does not return until the file dialog closes. The
    // accept slot is invoked by name through the meta-object system.
    whenModal([&](QWidget *modal) {
        auto *fd = qobject_cast<QFileDialog *>(modal);
        // A failing ASSERT here leaves only the lambda, not the test.
        ASSERT_NE(fd, nullptr);
        filters = fd->nameFilters();
        title = fd->windowTitle();
        fd->selectFile(path);
        QMetaObject::invokeMethod(fd, "accept");
    });
    EXPECT_EQ(errorOf([&] { dialog.ShowOpen(); }), 0);
    // The file dialog shows the description with its blanks simplified.
    EXPECT_EQ(filters, QStringList{QStringLiteral("All Files (*)")});
    EXPECT_EQ(title, QStringLiteral("Select file to view"));
    EXPECT_EQ(dialog.FileName, path);
    EXPECT_EQ(dialog.FileTitle, QStringLiteral("README"));
    // With a single filter, FilterIndex stays at 1 after the pick.
    EXPECT_EQ(dialog.FilterIndex, 1);

    // A reject with CancelError set raises the cancel error, and FileName keeps the earlier pick.
    whenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
    EXPECT_EQ(errorOf([&] { dialog.ShowOpen(); }), platform::errors::CommonDialogCancel);
    EXPECT_EQ(dialog.FileName, path);
}

TEST(CommonDialogHostTest, PrinterDialogAndPrinterSetupCancel)
{
    platform::setCommonDialogPresenter(nullptr);
    CommonDialog dialog;
    dialog.CancelError = true;
    struct Case {
        int flags;
        bool setup;
    };
    // Flags 0 must open the print dialog, and PDPrintSetup the page setup dialog. Both are
    // rejected, so each show raises the cancel error.
    for (const Case &c : {Case{0, false}, Case{platform::cdl::PDPrintSetup, true}}) {
        dialog.Flags = c.flags;
        bool rightKind = false;
        whenModal([&](QWidget *modal) {
            rightKind = c.setup ? qobject_cast<QPageSetupDialog *>(modal) != nullptr
                                : qobject_cast<QPrintDialog *>(modal) != nullptr;
            qobject_cast<QDialog *>(modal)->reject();
        });
        EXPECT_EQ(errorOf([&] { dialog.ShowPrinter(); }), platform::errors::CommonDialogCancel);
        EXPECT_TRUE(rightKind) << c.flags;
    }
}
