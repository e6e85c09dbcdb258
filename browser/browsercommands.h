#pragma once
// The commands both browser windows share: the browser commands on one view, starting
// a program for a menu item or button, and opening or switching to other windows.

#include <QPointer>
#include <QString>

#include <functional>

namespace forms {
class Form;
}
namespace platform {
class WebView;
}

namespace browsercommands {

// Where a window's menus send their folders and fixed addresses: its first view.
// A view is gone once its window has unloaded, so the getter may return nullptr.
using ViewGetter = std::function<platform::WebView *()>;

// The browser commands; each does nothing when the view is gone.
void back(platform::WebView *view);
void forward(platform::WebView *view);
void reload(platform::WebView *view);
void stop(platform::WebView *view);
// The view's own search page.
void search(platform::WebView *view);
// The fixed portal page (single-pane toolbar Search, the Go menus' Search items).
void portal(platform::WebView *view);
// The maker's home page (logo, Go menus' home items, start page).
void home(platform::WebView *view);
void navigate(platform::WebView *view, const QString &address);

// Starts a program with window style 2 (minimised, with focus). A program that cannot
// start is reported in the suite's message box with the program and the reason; the
// window stays as it was.
void startProgram(const QString &command);

// Shows a window of the suite by name, modally.
void showModal(const QString &formName);
// Unloads the window, then shows the target browser window modally from inside the
// same command (so the command returns when the target has closed).
void switchTo(forms::Form *self, const QString &targetForm);
// Unloads the window and makes the mail window visible without blocking.
void switchToMail(forms::Form *self);
// Unloads the window; the launcher beneath takes input again.
void backToLauncher(forms::Form *self);

} // namespace browsercommands

namespace platform {
class CommonDialog;
}

namespace browsercommands {
// Printer Setup: the print dialog over the window's common dialog; a cancel or any
// failure ends quietly. The printer and page settings chosen stay for later
// printing; the page range and number of copies are put back as they were.
void printerSetup(platform::CommonDialog &dialog);
} // namespace browsercommands
