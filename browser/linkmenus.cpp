/*
 * Builds the Favorites and Links menus and the Go menu's mail and feedback items for either
 * browser layout. The two layouts differ in access keys, object names and, on Links, the second
 * item. Each navigating item stores the view getter and calls it only when chosen, so the view is
 * found at click time rather than when the menu is built.
 */
#include "browser/linkmenus.h"

#include "browser/addresses.h"
#include "browser/browserwidgets.h"

#include <QMenu>
#include <QMenuBar>

namespace linkmenus {

using browserwidgets::item;

namespace {
// Both the getter and the address are moved into the closure, so it stays usable after this call
// returns. view() runs again on every click.
std::function<void()> go(browsercommands::ViewGetter view, QString address)
{
    return [view = std::move(view), address = std::move(address)] { browsercommands::navigate(view(), address); };
}
// Treats each literal as Latin-1 text.
QString s(const char *text) { return QString::fromLatin1(text); }
} // namespace

QMenu *addFavoritesMenu(QMenuBar *bar, BrowserLayout layout, QObject *context, browsercommands::ViewGetter view)
{
    const bool multi = layout == BrowserLayout::MultiPane;
    QMenu *m = browserwidgets::menu(bar, QStringLiteral("F&avorites"), multi ? "fav" : "fav1");
    // Single-pane captions carry "&" access keys; the multi-pane ones carry none.
    item(m, multi ? s("View Internet Explorer Favorites") : s("&View Internet Explorer Favorites"), "fav1a", context,
         go(view, s(kFavoritesFolder)));
    item(m, multi ? s("How to...") : s("&How to..."), "fav1b", context,
         [] { browsercommands::showModal(QStringLiteral("Form5")); });
    return m;
}

void addMailAndFeedbackItems(QMenu *goMenu, BrowserLayout layout, QObject *context, browsercommands::ViewGetter view)
{
    const bool multi = layout == BrowserLayout::MultiPane;
    // The captions are the same in both layouts; only the object names change.
    item(goMenu, s("Send us E-mail"), multi ? "Menu5" : "Menu4", context, go(view, s(addresses::kMakerMail)));
    item(goMenu, s("Send us Feedback"), multi ? "feed2" : "feed", context, go(view, s(addresses::kMakerFeedbackForm)));
}

QMenu *addLinksMenu(QMenuBar *bar, BrowserLayout layout, QObject *context, browsercommands::ViewGetter view)
{
    QMenu *m = browserwidgets::menu(bar, QStringLiteral("&Links"), "menu7");
    // The second item's caption, address constant and name, and the first and third items' names,
    // depend on the layout. The last two items are the same in both.
    if (layout == BrowserLayout::SinglePane) {
        item(m, s("Cindervale Interactive, Inc."), "menu7b", context, go(view, s(addresses::kMakerCindervalePage)));
        item(m, s("Tesmar: Online Publishing"), "Menu7c", context, go(view, s(addresses::kMakerPressPage)));
        item(m, s("Quorvel Entertainment Home"), "menu7d", context, go(view, addresses::makerHome()));
    } else {
        item(m, s("Cindervale Interactive, Inc."), "menu7a", context, go(view, s(addresses::kMakerCindervalePage)));
        item(m, s("Quorvel Press"), "menu7b", context, go(view, s(addresses::kMakerPressPageNoSlash)));
        item(m, s("Quorvel Entertainment Home"), "menu7c", context, go(view, addresses::makerHome()));
    }
    item(m, s("Parvane Design"), "menu7e", context, go(view, s(addresses::kMakerDesignPage)));
    item(m, s("News"), "news", context, go(view, s(addresses::kMakerNewsPage)));
    return m;
}

} // namespace linkmenus
