// File ▸ Print and the printer-setup items of both windows, and the printing
// directions window that only "&OK" closes.

#include "browserfixture.h"

#include "browser/form7.h"
#include "browser/frmprint.h"
#include "platform/sharedprinter.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using browsertest::BrowserTest;

class PrintingTest : public BrowserTest
{
};

TEST_F(PrintingTest, PrintShowsOnlyTheDirectionsAndSetupCancelIsSilent)
{
    struct Case {
        const char *window;
        const char *print;
        const char *setup;
    };
    for (const Case &c : {Case{"Form7", "print", "psetup"}, Case{"Form1", "print", "psetup"}}) {
        forms::runtime().show(QLatin1String(c.window));
        QWidget *w = forms::runtime().loadedForm(QLatin1String(c.window))->widget();
        views.clearLog();

        // Print: the directions window, modally; no print dialog, no page printed.
        bool directions = false;
        whenModal([&](QWidget *modal) {
            auto *d = qobject_cast<frmPrint *>(modal);
            directions = d != nullptr;
            if (!d)
                return;
            // The frame cannot close it; "&OK" does.
            EXPECT_FALSE(forms::runtime().unload(d, forms::UnloadMode::FormControlMenu));
            EXPECT_TRUE(forms::runtime().isLoaded(d));
            QTest::mouseClick(d->Command1, Qt::LeftButton);
            EXPECT_FALSE(forms::runtime().isLoaded(d));
        });
        const int dialogsBefore = int(dialogs->shown().size());
        trigger(w, QLatin1String(c.print));
        EXPECT_TRUE(directions) << c.window;
        EXPECT_EQ(dialogs->shown().size(), dialogsBefore);

        // Printer setup: the print dialog with CancelError on and no flags; a cancel
        // shows nothing and changes nothing.
        dialogs->cancel();
        trigger(w, QLatin1String(c.setup));
        ASSERT_EQ(dialogs->shown().size(), dialogsBefore + 1);
        const auto &s = dialogs->shown().last();
        EXPECT_EQ(s.kind, fakes::FakeCommonDialog::Kind::Printer);
        EXPECT_TRUE(s.cancelError);
        EXPECT_EQ(s.flags, 0);
        dialogs->accept();
        trigger(w, QLatin1String(c.setup));

        EXPECT_TRUE(messages.isEmpty()) << c.window;
        EXPECT_TRUE(views.log().isEmpty()) << c.window;
        EXPECT_TRUE(forms::runtime().isLoaded(forms::runtime().loadedForm(QLatin1String(c.window))));
        forms::runtime().unload(QLatin1String(c.window));
    }
}

TEST_F(PrintingTest, DirectionsWindowHasNoCloseBoxAndIgnoresTheFrame)
{
    auto *d = open<frmPrint>();
    EXPECT_FALSE(d->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(d->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Printing Directions"));
    EXPECT_EQ(d->Label2->font().family(), QStringLiteral("Tahoma"));
    EXPECT_TRUE(d->Label1->text().startsWith(QStringLiteral("     ")));
    EXPECT_TRUE(d->Label1->text().contains(QStringLiteral("CTRL+P")));
    EXPECT_FALSE(forms::runtime().unload(d, forms::UnloadMode::FormControlMenu));
    EXPECT_TRUE(forms::runtime().isLoaded(d));
}

namespace {
// A print dialog that, as a person would in it, picks a page range, copies and the
// landscape page on the shared printer, then answers OK or Cancel.
class ChoosingPrintDialog : public fakes::FakeCommonDialog
{
public:
    bool accepting = true;
    bool showPrinter(platform::CommonDialog &) override
    {
        QPrinter &p = platform::sharedPrinter();
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(2, 4);
        p.setCopyCount(3);
        p.setPageOrientation(QPageLayout::Landscape);
        return accepting;
    }
};
} // namespace

TEST_F(PrintingTest, SetupKeepsThePageSettingsButNotTheRangeAndCopiesForTheNextJob)
{
    auto dialog = std::make_shared<ChoosingPrintDialog>();
    platform::setCommonDialogPresenter(dialog);
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept ? "OK" : "Cancel");
        QPrinter &printer = platform::sharedPrinter();
        printer.setPageOrientation(QPageLayout::Portrait);
        dialog->accepting = accept;
        auto *w = open<Form7>();
        trigger(w, QStringLiteral("psetup"));
        EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
        EXPECT_TRUE(printer.pageRanges().isEmpty());
        EXPECT_EQ(printer.copyCount(), 1);
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape) << "the page setting stays";
        forms::runtime().unload(w);
    }
    EXPECT_TRUE(messages.isEmpty());
}
