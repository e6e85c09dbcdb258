#include "browser/browsercommands.h"

#include "browser/addresses.h"
#include "platform/commondialog.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/programstart.h"
#include "platform/sharedprinter.h"
#include "platform/webview.h"

namespace browsercommands {

void back(platform::WebView *view)
{
    if (view)
        view->GoBack();
}

void forward(platform::WebView *view)
{
    if (view)
        view->GoForward();
}

void reload(platform::WebView *view)
{
    if (view)
        view->Refresh();
}

void stop(platform::WebView *view)
{
    if (view)
        view->Stop();
}

void search(platform::WebView *view)
{
    if (view)
        view->GoSearch();
}

void portal(platform::WebView *view) { navigate(view, QString::fromLatin1(addresses::kPortalPage)); }

void home(platform::WebView *view) { navigate(view, addresses::makerHome()); }

void navigate(platform::WebView *view, const QString &address)
{
    if (view)
        view->Navigate(address);
}

void startProgram(const QString &command)
{
    try {
        platform::programStarter().Shell(command, platform::vbMinimizedFocus);
    } catch (const platform::Error &e) {
        // The starter's text already names the program and the reason.
        forms::MsgBox(e.Description());
    }
}

void showModal(const QString &formName) { forms::runtime().show(formName, forms::ShowStyle::Modal); }

void switchTo(forms::Form *self, const QString &targetForm)
{
    forms::runtime().unload(self);
    // `self` counts as unloaded now; its object lives until this command returns.
    forms::runtime().show(targetForm, forms::ShowStyle::Modal);
}

void switchToMail(forms::Form *self)
{
    forms::runtime().unload(self);
    forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
}

void backToLauncher(forms::Form *self) { forms::runtime().unload(self); }

void printerSetup(platform::CommonDialog &dialog)
{
    // The dialog works on the printer every later Ctrl+P job uses. Setup is for the
    // printer and its page settings; a page range or copy count chosen here would
    // silently shape the next job, so those are put back as they were.
    QPrinter &printer = platform::sharedPrinter();
    const QPrinter::PrintRange range = printer.printRange();
    const QPageRanges pages = printer.pageRanges();
    const int copies = printer.copyCount();
    const bool collate = printer.collateCopies();
    dialog.CancelError = true;
    try {
        dialog.ShowPrinter();
    } catch (const platform::Error &) {
        // A cancel, or a dialog that could not be shown: quietly nothing.
    }
    printer.setPrintRange(range);
    printer.setPageRanges(pages);
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
}

} // namespace browsercommands
