#pragma once
// The menus that lead to fixed places: "&Links" (the maker's pages), Go's mail and
// feedback items, and "F&avorites". Every item is one Navigate on the window's first
// view, except "How to...", which opens the favorites help window.

#include "browser/browsercommands.h"
#include "browser/browserlayout.h"

class QMenu;
class QMenuBar;
class QObject;

namespace linkmenus {

QMenu *addFavoritesMenu(QMenuBar *bar, BrowserLayout layout, QObject *context, browsercommands::ViewGetter view);
// "Send us E-mail" and "Send us Feedback", appended to the window's "&Go..." menu.
void addMailAndFeedbackItems(QMenu *goMenu, BrowserLayout layout, QObject *context, browsercommands::ViewGetter view);
QMenu *addLinksMenu(QMenuBar *bar, BrowserLayout layout, QObject *context, browsercommands::ViewGetter view);

// The favorites folder, as the windows name it.
inline constexpr const char *kFavoritesFolder = R"(C:\windows\favorites\)";

} // namespace linkmenus
