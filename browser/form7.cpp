/*
 * Builds the single-pane browser window. It has an address row with a mail box, a toolbar, the
 * logo box, one framed web view with a notes box below it, and the menus. Every navigation control
 * acts on WebBrowser1. That member is a QPointer, and it reads null once releaseAtUnload has
 * deleted the view. Form_Load sends the view home. The menus follow Form1's, and the View and
 * Aurevo items switch to Form1.
 */
#include "browser/form7.h"

#include "browser/addresses.h"
#include "browser/browsercommands.h"
#include "browser/browserwidgets.h"
#include "browser/frmmain.h"
#include "browser/linkmenus.h"
#include "browser/localsystemmenu.h"
#include "platform/webview.h"
#include "resources/suiteart.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using forms::placeControl;
namespace bw = browserwidgets;
namespace bc = browsercommands;

Form7::Form7() : QMainWindow(nullptr), forms::Form(this), CommonDialog1(this)
{
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Cindervale Aurevo- Trekora 2000"));
    setWindowIcon(suiteart::suiteIcon());
    // This is the normal-state size from the design's twips, used when the window is restored from
    // the maximized state set next.
    resize(forms::twipsSize(11700, 7815));
    setWindowState(Qt::WindowMaximized);

    // No resize handling: the controls keep their design places at any window size.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    // The rule runs along the top edge across the whole width, above the address row.
    Line1 = bw::rule(client, "Line1", 0, 15, 13860);
    Label1 = bw::captionFrame(client, "Frame2", 0, 105, 915, 375, "Label1", QStringLiteral("Go To:"), 135, 135, 555, 195);
    // captionFrame returns only the label, so the frame is fetched back by its object name.
    // findChild searches all of client's descendants, so "Frame2" must stay unique there.
    Frame2 = client->findChild<QFrame *>(QStringLiteral("Frame2"));
    Text1 = placeControl<QLineEdit>(client, "Text1", 900, 195, 3705, 285, QStringLiteral("http://"));
    Command7 = bw::pushButton(client, "Command7", 4680, 150, 1050, 330, QStringLiteral("Go!"));
    // The default look only: a main window has no default button, so Enter in the
    // text boxes is wired to Go! below.
    Command7->setDefault(true);
    // The mail box sits under the address box, and Command17 sits beside it.
    Text3 = placeControl<QLineEdit>(client, "Text3", 900, 480, 3705, 285, QStringLiteral("mailto:"));
    Command17 = bw::pushButton(client, "Command17", 4680, 480, 1050, 330, QStringLiteral("Send Mail"));

    // Only Back and Forward pass true, so only they show the darker pressed picture while held.
    Command1 = bw::pictureButton(client, "Command1", 5880, 60, 555, 495, QStringLiteral("Go back"), bw::icon("go-previous"),
                                 true);
    Command2 = bw::pictureButton(client, "Command2", 6420, 60, 555, 495, QStringLiteral("Go forward"), bw::icon("go-next"),
                                 true);
    Command3 = bw::pictureButton(client, "Command3", 6960, 60, 555, 495, QStringLiteral("Reload the current page"),
                                 bw::icon("view-refresh"));
    Command4 = bw::pictureButton(client, "Command4", 7500, 60, 555, 495,
                                 QStringLiteral("Stop the current page from loading"), bw::icon("process-stop"));
    // This button's handler calls bc::portal, as the Go menu's Search item does.
    Command6 = bw::pictureButton(client, "Command6", 8040, 60, 555, 495, QStringLiteral("Seach the Internet"),
                                 bw::icon("system-search"));
    // The logo is on the right, past the toolbar, which ends at 8040 + 555 = 8595 twips.
    Picture1 = bw::logoBox(client, 10800, 60, 1035, 1035, QStringLiteral("Visit Quorvel Entertainment's web site"));

    // The frame covers 780 to 7695 twips. The view's place counts from the frame.
    Frame1 = bw::frame(client, "Frame1", 120, 780, 11700, 6915);
    WebBrowser1 = bw::webView(Frame1, "WebBrowser1", 120, 180, 11520, 6810);

    // The notes box sits just below the frame at 7740.
    Text2 = placeControl<QLineEdit>(client, "Text2", 180, 7740, 11610, 255, QStringLiteral("Notes:"));

    // Tab moves through the address box, Go!, the mail box and its button, in that order.
    setTabOrder(Text1, Command7);
    setTabOrder(Command7, Text3);
    setTabOrder(Text3, Command17);

    connect(Command1, &QPushButton::clicked, this, &Form7::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form7::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form7::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form7::Command4_Click);
    connect(Command6, &QPushButton::clicked, this, &Form7::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &Form7::Command7_Click);
    connect(Picture1, &bw::PictureBox::clicked, this, &Form7::Picture1_Click);
    // Enter in any text box acts as a click on Go!.
    for (QLineEdit *box : {Text1, Text2, Text3})
        connect(box, &QLineEdit::returnPressed, this, &Form7::Command7_Click);

    // The menus are built last, after WebBrowser1 exists.
    buildMenus();
}

Form7::~Form7() = default;

void Form7::buildMenus()
{
    QMenuBar *bar = menuBar();
    // This reads the view at call time and returns null once the window or its view is gone.
    auto firstView = [self = QPointer<Form7>(this)]() -> platform::WebView * {
        return self ? self->WebBrowser1.data() : nullptr;
    };

    QMenu *file = bw::menu(bar, QStringLiteral("&File"), "mnuFile");
    bw::item(file, QStringLiteral("&Open"), "Open", this, [this] { Open_Click(); });
    bw::item(file, QStringLiteral("&Print"), "print", this, [this] { print_Click(); });
    bw::item(file, QStringLiteral("P&rinter Setup..."), "psetup", this, [this] { psetup_Click(); });
    bw::item(file, QStringLiteral("E&xit"), "Menu1a", this, [this] { Menu1a_Click(); });

    QMenu *view = bw::menu(bar, QStringLiteral("&View"), "mnuView");
    // The item for this window's own layout is only checked. Double-Pane View switches to Form1.
    bw::checkedItem(view, QStringLiteral("Single-Pane"), "menu3b");
    bw::item(view, QStringLiteral("Double-Pane View"), "Menu2a", this, [this] { Menu2a_Click(); });

    linkmenus::addFavoritesMenu(bar, BrowserLayout::SinglePane, this, firstView);

    QMenu *go = bw::menu(bar, QStringLiteral("&Go..."), "mnuGo");
    QMenu *browser = bw::subMenu(go, QStringLiteral("Browser"), "Menu3a");
    bw::item(browser, QStringLiteral("Back"), "Menu3aa", this, [this] { Menu3aa_Click(); });
    bw::item(browser, QStringLiteral("Forward"), "Menu3ab", this, [this] { Menu3ab_Click(); });
    bw::item(browser, QStringLiteral("Stop"), "Menu3ac", this, [this] { Menu3ac_Click(); });
    bw::item(browser, QStringLiteral("Refresh"), "Menu3ad", this, [this] { Menu3ad_Click(); });
    bw::item(browser, QStringLiteral("Search"), "Menu3ae", this, [this] { Menu3ae_Click(); });
    bw::item(browser, QStringLiteral("Quorvel Entertainment Home"), "Menu3af", this, [this] { Menu3af_Click(); });
    // These items come after the Browser submenu.
    linkmenus::addMailAndFeedbackItems(go, BrowserLayout::SinglePane, this, firstView);

    linkmenus::addLinksMenu(bar, BrowserLayout::SinglePane, this, firstView);
    localsystem::addMenu(bar, BrowserLayout::SinglePane, this, firstView);

    QMenu *aurevo = bw::menu(bar, QStringLiteral("&Aurevo"), "mnuAurevo");
    bw::item(aurevo, QStringLiteral("Open the Aurevo Launcher"), "pho1", this, [this] { pho1_Click(); });
    bw::item(aurevo, QStringLiteral("Open Belmora Mail"), "pho2", this, [this] { pho2_Click(); });
    bw::item(aurevo, QStringLiteral("Open Trekora (Multi-Pane)"), "pho3", this, [this] { pho3_Click(); });

    QMenu *help = bw::menu(bar, QStringLiteral("&Help"), "mnuHelp");
    bw::item(help, QStringLiteral("Known Issues"), "Menu5a", this, [this] { Menu5a_Click(); });
    bw::item(help, QStringLiteral("Local Dirodi Features"), "locsysfea", this, [this] { locsysfea_Click(); });
    bw::item(help, QStringLiteral("Custom Features"), "cusfeat", this, [this] { cusfeat_Click(); });
    bw::item(help, QStringLiteral("About Cindervale Aurevo..."), "Menu5b", this, [this] { Menu5b_Click(); });
}

void Form7::Form_Load() { bc::home(WebBrowser1); }

void Form7::releaseAtUnload()
{
    // The view is shut down before it is deleted. Deleting it clears WebBrowser1, so later
    // handlers read null.
    if (WebBrowser1) {
        WebBrowser1->shutdown();
        delete WebBrowser1.data();
    }
}

void Form7::Command1_Click() { bc::back(WebBrowser1); }
void Form7::Command2_Click() { bc::forward(WebBrowser1); }
void Form7::Command3_Click() { bc::reload(WebBrowser1); }
void Form7::Command4_Click() { bc::stop(WebBrowser1); }
void Form7::Command6_Click() { bc::portal(WebBrowser1); }
// The URL box's text goes to the view exactly as typed.
void Form7::Command7_Click() { bc::navigate(WebBrowser1, Text1->text()); }
void Form7::Picture1_Click() { bc::home(WebBrowser1); }

void Form7::Open_Click()
{
    auto *dialog = forms::runtime().get<frmMain>();
    // The target is set before the modal show, so the dialog serves the single-pane window.
    dialog->setTarget(frmMain::Target::SinglePane);
    forms::runtime().show(dialog, forms::ShowStyle::Modal);
}

void Form7::print_Click() { bc::showModal(QStringLiteral("frmPrint")); }
void Form7::psetup_Click() { bc::printerSetup(CommonDialog1); }
void Form7::Menu1a_Click() { bc::showModal(QStringLiteral("Form11")); }
// This does the same as pho3: it switches to Form1.
void Form7::Menu2a_Click() { bc::switchTo(this, QStringLiteral("Form1")); }

void Form7::Menu3aa_Click() { bc::back(WebBrowser1); }
void Form7::Menu3ab_Click() { bc::forward(WebBrowser1); }
void Form7::Menu3ac_Click() { bc::stop(WebBrowser1); }
void Form7::Menu3ad_Click() { bc::reload(WebBrowser1); }
void Form7::Menu3ae_Click() { bc::portal(WebBrowser1); }
void Form7::Menu3af_Click() { bc::home(WebBrowser1); }

void Form7::pho1_Click() { bc::backToLauncher(this); }
void Form7::pho2_Click() { bc::switchToMail(this); }
void Form7::pho3_Click() { bc::switchTo(this, QStringLiteral("Form1")); }

void Form7::Menu5a_Click() { bc::showModal(QStringLiteral("Form4")); }
void Form7::locsysfea_Click() { bc::showModal(QStringLiteral("Form8")); }
void Form7::cusfeat_Click() { bc::showModal(QStringLiteral("Form9")); }
void Form7::Menu5b_Click() { bc::showModal(QStringLiteral("Form3")); }
