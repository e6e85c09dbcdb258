// The browser windows' menus: every caption and name in order, and what the Local
// System, Links, Go and Favorites items do in both windows.

#include "browserfixture.h"

#include "browser/form1.h"
#include "browser/form7.h"

#include <QTabWidget>

using browsertest::BrowserTest;

namespace {

// Every entry of the menu bar, depth first, as "Menu > Sub > caption|name".
QStringList tree(const QWidget *menuOrBar, const QString &prefix = {})
{
    // Builds one line per entry, for example "&File > &Open|Open", so that a whole menu bar can be
    // compared as one list.
    QStringList out;
    for (QAction *a : menuOrBar->actions()) {
        // Separators are skipped so that they do not affect the expected lists.
        if (a->isSeparator())
            continue;
        // An entry that opens a submenu is named by the submenu's object name, because the action
        // that holds it has none of its own here.
        const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
        out << prefix + a->text() + QLatin1Char('|') + name;
        if (a->menu())
            out << tree(a->menu(), prefix + a->text() + QStringLiteral(" > "));
    }
    return out;
}

// The Local System menu is the same in both windows but for these captions and names.
QStringList localSystem(bool multi)
{
    // The multi-pane caption ends with a space, so its submenu prefix reads "Offline Browsing  > "
    // with two spaces.
    const QString ob = multi ? QStringLiteral("Offline Browsing ") : QStringLiteral("Offline Browsing");
    const QString a = QStringLiteral("Local S&ystem > Applications > ");
    const QString o = QStringLiteral("Local S&ystem > ") + ob + QStringLiteral(" > ");
    const QString s = QStringLiteral("Local S&ystem > Dirodi Management > ");
    // The differences between the windows are picked entry by entry from `multi`, so this one list
    // stands for both menus.
    return {
        QStringLiteral("Local S&ystem|locsys"),
        QStringLiteral("Local S&ystem > Applications|app"),
        a + "File Manager|winfile",
        a + "Program Manager|progman",
        a + (multi ? "Windows Explorer|explorer2" : "Windows Explorer|explorer"),
        a + "Windows Notepad|notepad",
        QStringLiteral("Local S&ystem > ") + ob + (multi ? "|offbrows" : "|ob"),
        o + (multi ? "Floppy Disk (A:)|a" : "Floppy Disk (A:)|floppy"),
        o + (multi ? "Hard Disk (C:)|c" : "Primary Hard Disk (C:)|phd"),
        o + (multi ? "Windows Desktop|deskt" : "Windows Desktop|windesk"),
        o + (multi ? "Windows Explorer|explorer" : "Windows Explorer|Winex"),
        QStringLiteral("Local S&ystem > Dirodi Management|sysman"),
        s + "Windows Temp Folder|wintemp",
        s + "Temporary Internet Files|tempint",
        s + (multi ? "Downloaded Program Files|downprg" : "Downloaded Program Files|dpf"),
        s + (multi ? "Browser Cache|occache" : "Browser Cache|cache"),
        s + "Scheduled Tasks|tasks",
        s + "Fonts|fonts",
        s + "Cursors|cursors",
        s + (multi ? "Control Panel |cp" : "Control Panel|cp"),
    };
}

} // namespace

// Has no members of its own; each test opens its window through the shared fixture.
class MenuTreeTest : public BrowserTest
{
};

TEST_F(MenuTreeTest, SinglePaneMenusInOrder)
{
    auto *w = open<Form7>();
    QStringList expected{
        "&File|mnuFile", "&File > &Open|Open", "&File > &Print|print", "&File > P&rinter Setup...|psetup",
        "&File > E&xit|Menu1a",
        "&View|mnuView", "&View > Single-Pane|menu3b", "&View > Double-Pane View|Menu2a",
        "F&avorites|fav1", "F&avorites > &View Internet Explorer Favorites|fav1a", "F&avorites > &How to...|fav1b",
        "&Go...|mnuGo", "&Go... > Browser|Menu3a", "&Go... > Browser > Back|Menu3aa", "&Go... > Browser > Forward|Menu3ab",
        "&Go... > Browser > Stop|Menu3ac", "&Go... > Browser > Refresh|Menu3ad", "&Go... > Browser > Search|Menu3ae",
        "&Go... > Browser > Quorvel Entertainment Home|Menu3af", "&Go... > Send us E-mail|Menu4",
        "&Go... > Send us Feedback|feed",
        "&Links|menu7", "&Links > Cindervale Interactive, Inc.|menu7b", "&Links > Tesmar: Online Publishing|Menu7c",
        "&Links > Quorvel Entertainment Home|menu7d", "&Links > Parvane Design|menu7e", "&Links > News|news"};
    // The Local System block goes between Links and Aurevo, so the order in which the lists are
    // appended matters.
    expected << localSystem(false);
    expected << QStringList{
        "&Aurevo|mnuAurevo", "&Aurevo > Open the Aurevo Launcher|pho1", "&Aurevo > Open Belmora Mail|pho2",
        "&Aurevo > Open Trekora (Multi-Pane)|pho3",
        "&Help|mnuHelp", "&Help > Known Issues|Menu5a", "&Help > Local Dirodi Features|locsysfea",
        "&Help > Custom Features|cusfeat", "&Help > About Cindervale Aurevo...|Menu5b"};
    EXPECT_EQ(tree(w->menuBar()), expected);
    // The single-pane layout item is the one that shows as checked in this window.
    EXPECT_TRUE(action(w, QStringLiteral("menu3b"))->isChecked());
}

TEST_F(MenuTreeTest, MultiPaneMenusInOrder)
{
    auto *w = open<Form1>();
    QStringList expected{
        "&File|mnuFile", "&File > &Open|open", "&File > &Print|print", "&File > Printer &Setup...|psetup",
        "&File > Exit|menu1a",
        "&View|mnuView", "&View > Single-Pane View|Menu3a", "&View > Double-Pane View|Menu3b",
        "F&avorites|fav", "F&avorites > View Internet Explorer Favorites|fav1a", "F&avorites > How to...|fav1b",
        "&Go...|mnuGo"};
    // Generates both pane submenus; for example, "Left Pane" with "Menu4a" yields items named
    // "Menu4aa" through "Menu4af".
    for (const auto &[pane, name] : {std::pair{"Left Pane", "Menu4a"}, std::pair{"Right Pane", "Menu4b"}}) {
        const QString p = QStringLiteral("&Go... > ") + QLatin1String(pane);
        const QString n = QLatin1String(name);
        expected << p + "|" + n << p + " > Back|" + n + "a" << p + " > Forward|" + n + "b" << p + " > Stop|" + n + "c"
                 << p + " > Refresh|" + n + "d" << p + " > Search|" + n + "e"
                 << p + " > Quorvel Entertainment Home|" + n + "f";
    }
    expected << QStringList{"&Go... > Send us E-mail|Menu5", "&Go... > Send us Feedback|feed2",
                            "&Links|menu7", "&Links > Cindervale Interactive, Inc.|menu7a", "&Links > Quorvel Press|menu7b",
                            "&Links > Quorvel Entertainment Home|menu7c", "&Links > Parvane Design|menu7e",
                            "&Links > News|news"};
    expected << localSystem(true);
    expected << QStringList{
        "&Aurevo|mnuAurevo", "&Aurevo > Aurevo Launcher|pho1", "&Aurevo > Open Belmora Mail|pho2",
        "&Aurevo > Open Trekora (Single-Pane)|pho3",
        "&Help|mnuHelp", "&Help > Known Issues|menu2a", "&Help > Local Dirodi Features|locsys2",
        "&Help > Custom Features|cusfeats", "&Help > About Cindervale Aurevo...|menu2b"};
    EXPECT_EQ(tree(w->menuBar()), expected);
    // In the multi-pane window the check sits on the double-pane item.
    EXPECT_TRUE(action(w, QStringLiteral("Menu3b"))->isChecked());
}

namespace {
// One row per item: what it does in the single-pane window and in the multi-pane
// window ("show:" a folder in the first view, "start:" a program, "go:" an address).
struct ItemCase {
    // The name used to trigger the item in Form7; it differs from the multi-pane name for many
    // items.
    const char *single; // item name in the single-pane window (nullptr: none)
    const char *multi;  // item name in the multi-pane window
    const char *singleEffect;
    // Effects are semicolon-joined strings in the format built by MenuItemsTest::effect.
    const char *multiEffect;
};

// Trailing backslashes and the letter case of program names differ between the two windows on some
// rows, and are expected exactly as written.
const ItemCase kLocalSystem[] = {
    {"winfile", "winfile", R"(start:C:\windows\winfile.exe)", R"(start:C:\windows\winfile.exe)"},
    {"progman", "progman", R"(start:C:\windows\progman.exe)", R"(start:C:\windows\progman.exe)"},
    {"explorer", "explorer2", "start:Explorer", "start:Explorer"},
    {"notepad", "notepad", "start:Notepad", "start:notepad"},
    {"floppy", "a", R"(show:A:\)", R"(show:A:\)"},
    {"phd", "c", R"(show:C:\)", R"(show:C:\)"},
    {"windesk", "deskt", R"(show:C:\windows\desktop\)", R"(show:C:\windows\desktop\)"},
    {"Winex", "explorer", "start:Explorer", "start:Explorer"},
    {"wintemp", "wintemp", R"(show:C:\windows\temp)", R"(show:C:\windows\temp\)"},
    {"tempint", "tempint", R"(show:C:\windows\temporary internet files)", R"(show:C:\windows\temporary internet files\)"},
    {"dpf", "downprg", R"(show:C:\windows\downloaded program files)", R"(show:C:\windows\downloaded program files)"},
    {"cache", "occache", R"(show:C:\windows\occache)", R"(show:C:\windows\occache\)"},
    {"tasks", "tasks", R"(show:C:\windows\tasks\)", R"(show:C:\windows\tasks\)"},
    {"fonts", "fonts", R"(show:C:\windows\fonts\)", R"(show:C:\windows\fonts\)"},
    {"cursors", "cursors", R"(show:C:\windows\cursors\)", R"(show:C:\windows\cursors\)"},
    {"cp", "cp", R"(start:C:\windows\control.exe)", R"(start:C:\windows\control.exe)"},
};

// Covers the Links, Go and Favorites items; mailto addresses count as "go:" and opening a help
// window counts as "open:".
const ItemCase kLinks[] = {
    {"menu7b", "menu7a", "go:http://www.quorvel.example/iview/", "go:http://www.quorvel.example/iview/"},
    {"Menu7c", "menu7b", "go:http://www.quorvel.example/press/", "go:http://www.quorvel.example/press"},
    {"menu7d", "menu7c", "go:http://www.quorvel.example/", "go:http://www.quorvel.example/"},
    {"menu7e", "menu7e", "go:http://www.quorvel.example/design/", "go:http://www.quorvel.example/design/"},
    {"news", "news", "go:http://www.quorvel.example/news/", "go:http://www.quorvel.example/news/"},
    {"Menu4", "Menu5", "go:mailto:contact@quorvel.example", "go:mailto:contact@quorvel.example"},
    {"feed", "feed2", "go:http://forms.quorvel-hosting.example/WebApps/byo.cgi?unique=806673",
     "go:http://forms.quorvel-hosting.example/WebApps/byo.cgi?unique=806673"},
    {"fav1a", "fav1a", R"(show:C:\windows\favorites\)", R"(show:C:\windows\favorites\)"},
    {"fav1b", "fav1b", "open:Form5", "open:Form5"},
};
} // namespace

class MenuItemsTest : public BrowserTest
{
protected:
    // Triggers the item and describes what happened, in the table's terms.
    QString effect(QWidget *w, const char *name)
    {
        // All three logs are cleared first so that only what this one trigger caused is described.
        views.clearLog();
        starter->clear();
        shown.clear();
        trigger(w, QLatin1String(name));
        QStringList what;
        for (const QString &entry : views.log()) {
            if (entry.startsWith(QLatin1String("WebBrowser1:Navigate:"))) {
                // 21 is the length of "WebBrowser1:Navigate:", so only the address is kept.
                const QString address = entry.mid(21);
                // An address that contains "://" or starts with "mailto:" counts as "go:";
                // anything else, such as a drive path, counts as "show:".
                what << (address.contains(QLatin1String("://")) || address.startsWith(QLatin1String("mailto:"))
                             ? QStringLiteral("go:")
                             : QStringLiteral("show:"))
                            + address;
            } else {
                // Calls to any other view, or anything other than Navigate, are kept with an
                // "other:" tag, so a stray call breaks the comparison.
                what << QStringLiteral("other:") + entry;
            }
        }
        for (const auto &call : starter->calls())
            what << (call.windowStyle == 2 ? QStringLiteral("start:") : QStringLiteral("start-style?:")) + call.command;
        for (const QString &form : shown)
            what << QStringLiteral("open:") + form;
        // Several effects come out joined, so an item that does two things cannot match a table
        // row that names only one.
        return what.join(QLatin1Char(';'));
    }

    void check(const ItemCase *cases, int count)
    {
        auto *single = open<Form7>();
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(effect(single, cases[i].single), QLatin1String(cases[i].singleEffect)) << cases[i].single;
        // The single-pane window is unloaded before the multi-pane one is opened, so the two
        // windows never share the view log.
        forms::runtime().unload(single);

        auto *multi = open<Form1>();
        // The items act on the first view whichever tab is in front, and leave it there.
        multi->SSTab1->setCurrentIndex(4);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(effect(multi, cases[i].multi), QLatin1String(cases[i].multiEffect)) << cases[i].multi;
            EXPECT_EQ(multi->SSTab1->currentIndex(), 4) << cases[i].multi;
        }
        // Checked once after both windows, so no item in either window may show a message.
        EXPECT_TRUE(messages.isEmpty());
    }
};

TEST_F(MenuItemsTest, LocalSystemItemsInBothWindows) { check(kLocalSystem, int(std::size(kLocalSystem))); }

TEST_F(MenuItemsTest, LinksGoAndFavoritesItemsInBothWindows) { check(kLinks, int(std::size(kLinks))); }

TEST_F(MenuItemsTest, ProgramThatCannotStartIsReportedAndTheWindowStays)
{
    auto *w = open<Form1>();
    w->SSTab1->setCurrentIndex(2);
    // The scripted failure gives the starter an error number and text for this one path, so the
    // program cannot start.
    starter->failFor(QStringLiteral("C:\\windows\\winfile.exe"), 53, QStringLiteral("File not found"));
    trigger(w, QStringLiteral("winfile"));
    ASSERT_EQ(messages.size(), 1);
    // The starter's text says it all: its lead text appears once.
    EXPECT_EQ(messages[0], QStringLiteral("Cannot start \"C:\\windows\\winfile.exe\": File not found"));
    // A failed start only shows the message; the window stays loaded and its front tab is
    // unchanged.
    EXPECT_TRUE(forms::runtime().isLoaded(w));
    EXPECT_EQ(w->SSTab1->currentIndex(), 2);
}
