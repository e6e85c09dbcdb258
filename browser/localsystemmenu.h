#pragma once
// The "Local S&ystem" menu of both browser windows: items that start a host program
// (minimised, with focus) or show a local folder in the window's first view.

#include "browser/browsercommands.h"
#include "browser/browserlayout.h"

class QMenu;
class QMenuBar;
class QObject;

namespace localsystem {

struct Item {
    const char *submenu;      // "app", "ob", "sysman" (the submenu's single-pane name)
    const char *caption;      // single-pane caption
    const char *multiCaption; // multi-pane caption
    const char *name;         // single-pane item name
    const char *multiName;    // multi-pane item name
    bool startsProgram;       // otherwise shows a folder
    const char *target;       // single-pane command or path, sent as written
    const char *multiTarget;  // multi-pane command or path
};

// Every item in menu order.
const Item *items(int *count);

QMenu *addMenu(QMenuBar *bar, BrowserLayout layout, QObject *context, browsercommands::ViewGetter folderView);

} // namespace localsystem
