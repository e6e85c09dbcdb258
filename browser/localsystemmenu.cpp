/*
 * Keeps the fixed table of Local System entries and turns it into a menu with three submenus. Each
 * row's submenu code picks Applications, Offline Browsing or the management submenu. The layout
 * picks which caption, name and target are used. Rows flagged startsProgram start their target as
 * a program; the others navigate the view that folderView returns at click time.
 */
#include "browser/localsystemmenu.h"

#include "browser/browserwidgets.h"

#include <QMenu>
#include <QMenuBar>

namespace localsystem {

namespace {
// Paths name the Windows folder as "C:\windows"; the web view maps them to host places.
const Item kItems[] = {
    {"app", "File Manager", "File Manager", "winfile", "winfile", true, R"(C:\windows\winfile.exe)", R"(C:\windows\winfile.exe)"},
    {"app", "Program Manager", "Program Manager", "progman", "progman", true, R"(C:\windows\progman.exe)", R"(C:\windows\progman.exe)"},
    {"app", "Windows Explorer", "Windows Explorer", "explorer", "explorer2", true, "Explorer", "Explorer"},
    {"app", "Windows Notepad", "Windows Notepad", "notepad", "notepad", true, "Notepad", "notepad"},
    {"ob", "Floppy Disk (A:)", "Floppy Disk (A:)", "floppy", "a", false, R"(A:\)", R"(A:\)"},
    {"ob", "Primary Hard Disk (C:)", "Hard Disk (C:)", "phd", "c", false, R"(C:\)", R"(C:\)"},
    {"ob", "Windows Desktop", "Windows Desktop", "windesk", "deskt", false, R"(C:\windows\desktop\)", R"(C:\windows\desktop\)"},
    {"ob", "Windows Explorer", "Windows Explorer", "Winex", "explorer", true, "Explorer", "Explorer"},
    {"sysman", "Windows Temp Folder", "Windows Temp Folder", "wintemp", "wintemp", false, R"(C:\windows\temp)", R"(C:\windows\temp\)"},
    {"sysman", "Temporary Internet Files", "Temporary Internet Files", "tempint", "tempint", false,
     R"(C:\windows\temporary internet files)", R"(C:\windows\temporary internet files\)"},
    {"sysman", "Downloaded Program Files", "Downloaded Program Files", "dpf", "downprg", false,
     R"(C:\windows\downloaded program files)", R"(C:\windows\downloaded program files)"},
    {"sysman", "Browser Cache", "Browser Cache", "cache", "occache", false, R"(C:\windows\occache)", R"(C:\windows\occache\)"},
    {"sysman", "Scheduled Tasks", "Scheduled Tasks", "tasks", "tasks", false, R"(C:\windows\tasks\)", R"(C:\windows\tasks\)"},
    {"sysman", "Fonts", "Fonts", "fonts", "fonts", false, R"(C:\windows\fonts\)", R"(C:\windows\fonts\)"},
    {"sysman", "Cursors", "Cursors", "cursors", "cursors", false, R"(C:\windows\cursors\)", R"(C:\windows\cursors\)"},
    {"sysman", "Control Panel", "Control Panel ", "cp", "cp", true, R"(C:\windows\control.exe)", R"(C:\windows\control.exe)"},
};
} // namespace

// The caller's pointer must be valid, since the count of 16 is written through it. The returned
// array has static storage, so it stays valid for the whole run.
const Item *items(int *count)
{
    *count = int(std::size(kItems));
    return kItems;
}

QMenu *addMenu(QMenuBar *bar, BrowserLayout layout, QObject *context, browsercommands::ViewGetter folderView)
{
    const bool multi = layout == BrowserLayout::MultiPane;
    QMenu *top = browserwidgets::menu(bar, QStringLiteral("Local S&ystem"), "locsys");
    QMenu *apps = browserwidgets::subMenu(top, QStringLiteral("Applications"), "app");
    // The multi-pane caption ends in a space and uses a different object name from the single-pane
    // one.
    QMenu *offline = multi ? browserwidgets::subMenu(top, QStringLiteral("Offline Browsing "), "offbrows")
                           : browserwidgets::subMenu(top, QStringLiteral("Offline Browsing"), "ob");
    QMenu *management = browserwidgets::subMenu(top, QStringLiteral("Dirodi Management"), "sysman");

    // Rows are taken in table order, so each submenu keeps the table's relative order: 4
    // applications, 4 offline rows and 8 management rows.
    for (const Item &it : kItems) {
        const QString submenu = QLatin1String(it.submenu);
        // Any code other than "app" or "ob" falls to the management submenu, not only "sysman".
        QMenu *parent = submenu == QLatin1String("app") ? apps : submenu == QLatin1String("ob") ? offline : management;
        // The path differs by layout. For example, the temp folder row yields C:\windows\temp for
        // the single-pane window and the same path with a trailing backslash for the multi-pane
        // one.
        const QString target = QString::fromLatin1(multi ? it.multiTarget : it.target);
        std::function<void()> handler;
        // Each handler holds its own copy of the target, and the navigating ones also hold a copy
        // of folderView.
        if (it.startsProgram)
            handler = [target] { browsercommands::startProgram(target); };
        else
            handler = [target, folderView] { browsercommands::navigate(folderView(), target); };
        // Caption and name follow the layout too. For example, the C: row reads "Primary Hard Disk
        // (C:)" under "c" in one layout and "Hard Disk (C:)" under "phd" in the other.
        browserwidgets::item(parent, QString::fromLatin1(multi ? it.multiCaption : it.caption),
                             multi ? it.multiName : it.name, context, std::move(handler));
    }
    return top;
}

} // namespace localsystem
