/*
 * Builds the multi-pane browser window and routes every control to one of its six web views. The
 * constructor lays out the two toolbars and their URL rows on the client area, then the six-tab
 * container with its views, the Tools row and the command rows, then the menus. Controls are
 * placed in design twips through placeControl and the browserwidgets helpers. Controls placed
 * directly on a tab page are shifted up by the measured height of the tab row. Each button, menu
 * item and Enter key calls a handler that passes one view, held in a QPointer member, to a
 * browsercommands function. Form_Load loads the start pages, and releaseAtUnload shuts down and
 * deletes every view.
 */
#include "browser/form1.h"

#include "browser/addresses.h"
#include "browser/browsercommands.h"
#include "browser/browserwidgets.h"
#include "browser/frmmain.h"
#include "browser/linkmenus.h"
#include "browser/localsystemmenu.h"
#include "platform/hostsystem.h"
#include "platform/webview.h"
#include "resources/suiteart.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

using forms::placeControl;
namespace bw = browserwidgets;
namespace bc = browsercommands;

namespace {
// The design counts places inside a tab from the container's top, tab row included;
// a tab's page starts below that row.
template <class W> W *raisedBy(int tabStrip, W *control)
{
    // Only y changes, and x keeps its design place. For example, a control the design put 40 px
    // down, with a 24 px tab row, lands 16 px down on its page.
    control->move(control->x(), control->y() - tabStrip);
    return control;
}
} // namespace

// The window has no parent, so it is top-level. CommonDialog1 is built with this window as its
// argument.
Form1::Form1() : QMainWindow(nullptr), forms::Form(this), CommonDialog1(this)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Cindervale Aurevo- Trekora 2000 "));
    setWindowIcon(suiteart::suiteIcon());
    // This is the normal-state size converted from the design's twips. It applies when the window
    // is restored from the maximized state set on the next line.
    resize(forms::twipsSize(11760, 7800));
    setWindowState(Qt::WindowMaximized);

    // No resize handling: the controls keep their design places at any window size.
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    // The order matters. buildPanes creates Text1 and Text2, and buildTabs creates Text4 to Text6
    // and, through buildTools, Text3. All six must exist before the Enter wiring below connects
    // them. buildTabs also sets m_tabStrip before its own raisedBy calls read it.
    buildPanes(client);
    buildTabs(client);
    buildMenus();

    // Enter in any text box of the window acts as the left pane's Go!.
    for (QLineEdit *box : {Text1, Text2, Text3, Text4, Text5, Text6})
        connect(box, &QLineEdit::returnPressed, this, &Form1::Command7_Click);
}

Form1::~Form1() = default;

void Form1::buildPanes(QWidget *client)
{
    // The left and right toolbars share these tooltips. The Search buttons call bc::search, while
    // the Go menu's Search items call bc::portal.
    const QString back = QStringLiteral("Go back"), forward = QStringLiteral("Go forward"),
                  reload = QStringLiteral("Reload the current page"), stop = QStringLiteral("Stop loading the current page"),
                  search = QStringLiteral("Search the Internet");
    // The buttons start 540 twips apart and are 555 wide, so neighbours overlap by 15 twips:
    // Command1 spans 120 to 675 and Command2 starts at 660. Only Back and Forward pass true, so
    // only they show the darker pressed picture.
    Command1 = bw::pictureButton(client, "Command1", 120, 180, 555, 495, back, bw::icon("go-previous"), true);
    Command2 = bw::pictureButton(client, "Command2", 660, 180, 555, 495, forward, bw::icon("go-next"), true);
    Command3 = bw::pictureButton(client, "Command3", 1200, 180, 555, 495, reload, bw::icon("view-refresh"));
    Command4 = bw::pictureButton(client, "Command4", 1740, 180, 555, 495, stop, bw::icon("process-stop"));
    Command6 = bw::pictureButton(client, "Command6", 2280, 180, 555, 495, search, bw::icon("system-search"));
    Command37 = bw::pictureButton(client, "Command37", 2820, 180, 555, 495, QStringLiteral("Stop All Browsers"),
                                  bw::icon("process-stop"));
    // Command37 also uses the stop picture as its mouse pointer, which sets it apart from the left
    // pane's own Stop button with the same icon.
    Command37->setCursor(bw::iconPointer("process-stop"));

    // The right toolbar uses the same spacing from 8940 twips. Its names count down from Command15
    // to Command11, left to right.
    Command15 = bw::pictureButton(client, "Command15", 8940, 180, 555, 495, back, bw::icon("go-previous"), true);
    Command14 = bw::pictureButton(client, "Command14", 9480, 180, 555, 495, forward, bw::icon("go-next"), true);
    Command13 = bw::pictureButton(client, "Command13", 10020, 180, 555, 495, reload, bw::icon("view-refresh"));
    Command12 = bw::pictureButton(client, "Command12", 10560, 180, 555, 495, stop, bw::icon("process-stop"));
    Command11 = bw::pictureButton(client, "Command11", 11100, 180, 555, 495, search, bw::icon("system-search"));

    // The two rules overlap between 6300 and 6840 twips, under the logo box, which spans 5580 to
    // 6615.
    Line1 = bw::rule(client, "Line1", 90, 660, 6840);
    Line2 = bw::rule(client, "Line2", 6300, 660, 11580);
    // captionFrame returns only the label, so Frame2 and Frame3 are not kept in members. The
    // label's 135, 135 offset is measured inside its frame.
    Label1 = bw::captionFrame(client, "Frame2", 90, 765, 915, 375, "Label1", QStringLiteral("Go To:"), 135, 135, 555, 195);
    Label2 = bw::captionFrame(client, "Frame3", 7140, 765, 915, 375, "Label2", QStringLiteral("Go To:"), 135, 135, 555,
                              195);
    // Both address boxes start with the scheme text. Go! sends whatever the box holds, including
    // the bare scheme if nothing was added.
    Text1 = placeControl<QLineEdit>(client, "Text1", 990, 855, 2865, 285, QStringLiteral("http://"));
    Text2 = placeControl<QLineEdit>(client, "Text2", 8130, 855, 2445, 285, QStringLiteral("http://"));
    Command7 = bw::pushButton(client, "Command7", 3900, 840, 1050, 330, QStringLiteral("Go!"));
    // The default look only; Enter in the text boxes is wired to it in the constructor.
    Command7->setDefault(true);
    // The right pane's Go! only reacts to clicks, because Enter in every text box is wired to
    // Command7_Click.
    Command10 = bw::pushButton(client, "Command10", 10680, 780, 1050, 330, QStringLiteral("Go!"));
    // The logo sits at the window's top edge between the two toolbars. Its click sends the left
    // pane home, as the Go menu's Left Pane home item does.
    Picture1 = bw::logoBox(client, 5580, 0, 1035, 1035, QStringLiteral("Visit Quorvel Entertainment's web site"));

    // Each click goes to the handler with the same number. Command1 to Command7 drive WebBrowser1,
    // Command10 to Command15 drive WebBrowser2, and Command37 drives all six views.
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);
    connect(Command7, &QPushButton::clicked, this, &Form1::Command7_Click);
    connect(Command37, &QPushButton::clicked, this, &Form1::Command37_Click);
    connect(Command15, &QPushButton::clicked, this, &Form1::Command15_Click);
    connect(Command14, &QPushButton::clicked, this, &Form1::Command14_Click);
    connect(Command13, &QPushButton::clicked, this, &Form1::Command13_Click);
    connect(Command12, &QPushButton::clicked, this, &Form1::Command12_Click);
    connect(Command11, &QPushButton::clicked, this, &Form1::Command11_Click);
    connect(Command10, &QPushButton::clicked, this, &Form1::Command10_Click);
    connect(Picture1, &bw::PictureBox::clicked, this, &Form1::Picture1_Click);

    // Only these pairs are set, and the other controls keep their creation order. With them, each
    // Go! follows its own address box.
    setTabOrder(Text1, Command7);
    setTabOrder(Command7, Text2);
    setTabOrder(Text2, Command10);
}

void Form1::buildTabs(QWidget *client)
{
    // The container starts at 1200 twips, just under the URL rows, which end at 765 + 375 = 1140.
    SSTab1 = placeControl<QTabWidget>(client, "SSTab1", 120, 1200, 11565, 6675);
    SSTab1->setUsesScrollButtons(false); // the six tabs in one row
    SSTab1->setElideMode(Qt::ElideNone);
    const char *captions[] = {"Browser One", "Browser Two", "Tools", "Sub-Browser One", "Sub-Browser Two",
                              "Sub-Browser Three"};
    // The pages are created without a parent, and addTab takes them into the container.
    QWidget *pages[6];
    for (int i = 0; i < 6; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QStringLiteral("SSTab1_%1").arg(i));
        SSTab1->addTab(pages[i], QString::fromLatin1(captions[i]));
    }
    // The bar's size hint depends on its tabs, so the height is measured only after all six exist.
    // Every raisedBy call below uses this one value.
    m_tabStrip = SSTab1->tabBar()->sizeHint().height();
    const int strip = m_tabStrip;

    // Frame1 and Frame4 are direct children of tab pages, so they are raised. The views inside
    // them count from their frame and are left as placed.
    QFrame *frame1 = raisedBy(strip, bw::frame(pages[0], "Frame1", 60, 660, 11355, 6195));
    WebBrowser1 = bw::webView(frame1, "WebBrowser1", 120, 120, 11175, 5955);
    QFrame *frame4 = raisedBy(strip, bw::frame(pages[1], "Frame4", 120, 660, 11355, 6195));
    WebBrowser2 = bw::webView(frame4, "WebBrowser2", 60, 180, 11235, 5955);

    // Frame5 holds the Tools row and, below it, Frame6 with WebBrowser4. Frame6's parent is a
    // frame, so it is not raised.
    QFrame *frame5 = raisedBy(strip, bw::frame(pages[2], "Frame5", 60, 720, 11355, 6135));
    buildTools(frame5);
    QFrame *frame6 = bw::frame(frame5, "Frame6", 120, 660, 11115, 5415);
    WebBrowser4 = bw::webView(frame6, "WebBrowser4", 60, 180, 10935, 5175);

    // The three sub-browser tabs: a view under a row of Back, Forward, Reload, Stop,
    // Search, an address box and Go!.
    struct Row {
        QWidget *page;
        const char *frameName;
        int frameLeft;
        const char *viewName;
        const char *boxName;
        // box and view are references to Form1's own members, so the assignments in the loop fill
        // Text4 to Text6 and WebBrowser3, WebBrowser5 and WebBrowser6 directly.
        QLineEdit *&box;
        QPointer<platform::WebView> &view;
        const char *names[6];
        // Each entry points at a member pointer, so *row.buttons[i] = ... sets Command19 to
        // Command36.
        QPushButton **buttons[6];
    };
    // Page 3 gets Command19 to Command24, page 4 gets Command25 to Command30, and page 5 gets
    // Command31 to Command36. Each row is in the order Back, Forward, Reload, Stop, Search, Go!.
    Row rows[] = {
        {pages[3], "Frame7", 120, "WebBrowser3", "Text4", Text4, WebBrowser3,
         {"Command19", "Command20", "Command21", "Command22", "Command23", "Command24"},
         {&Command19, &Command20, &Command21, &Command22, &Command23, &Command24}},
        {pages[4], "Frame8", 180, "WebBrowser5", "Text5", Text5, WebBrowser5,
         {"Command25", "Command26", "Command27", "Command28", "Command29", "Command30"},
         {&Command25, &Command26, &Command27, &Command28, &Command29, &Command30}},
        {pages[5], "Frame9", 180, "WebBrowser6", "Text6", Text6, WebBrowser6,
         {"Command31", "Command32", "Command33", "Command34", "Command35", "Command36"},
         {&Command31, &Command32, &Command33, &Command34, &Command35, &Command36}},
    };
    const char *rowCaptions[] = {"&Back", "&Forward", "&Reload", "S&top", "&Search", "&Go!"};
    // The first five buttons are 1320 twips apart and 1335 wide. The address box fills 6840 to
    // 9855, and Go! sits after it at 10020.
    const int rowLefts[] = {180, 1500, 2820, 4140, 5460, 10020};
    for (Row &row : rows) {
        // The frame's design top of 840 includes the tab row. The view inside it counts from the
        // frame and is not raised.
        QFrame *frame = raisedBy(strip, bw::frame(row.page, row.frameName, row.frameLeft, 840, 11295, 5715));
        row.view = bw::webView(frame, row.viewName, 60, 240, 11175, 5415);
        row.box = raisedBy(strip, placeControl<QLineEdit>(row.page, row.boxName, 6840, 540, 3015, 315,
                                                          QStringLiteral("http://")));
        for (int i = 0; i < 6; ++i)
            *row.buttons[i] = raisedBy(strip, bw::pushButton(row.page, row.names[i], rowLefts[i], 480, 1335, 375,
                                                             QString::fromLatin1(rowCaptions[i])));
        // Tab moves from Search to the address box and then to Go!, which matches where the box
        // sits between them.
        setTabOrder(*row.buttons[4], row.box);
        setTabOrder(row.box, *row.buttons[5]);
    }
    connect(Command19, &QPushButton::clicked, this, &Form1::Command19_Click);
    connect(Command20, &QPushButton::clicked, this, &Form1::Command20_Click);
    connect(Command21, &QPushButton::clicked, this, &Form1::Command21_Click);
    connect(Command22, &QPushButton::clicked, this, &Form1::Command22_Click);
    connect(Command23, &QPushButton::clicked, this, &Form1::Command23_Click);
    connect(Command24, &QPushButton::clicked, this, &Form1::Command24_Click);
    connect(Command25, &QPushButton::clicked, this, &Form1::Command25_Click);
    connect(Command26, &QPushButton::clicked, this, &Form1::Command26_Click);
    connect(Command27, &QPushButton::clicked, this, &Form1::Command27_Click);
    connect(Command28, &QPushButton::clicked, this, &Form1::Command28_Click);
    connect(Command29, &QPushButton::clicked, this, &Form1::Command29_Click);
    connect(Command30, &QPushButton::clicked, this, &Form1::Command30_Click);
    connect(Command31, &QPushButton::clicked, this, &Form1::Command31_Click);
    connect(Command32, &QPushButton::clicked, this, &Form1::Command32_Click);
    connect(Command33, &QPushButton::clicked, this, &Form1::Command33_Click);
    connect(Command34, &QPushButton::clicked, this, &Form1::Command34_Click);
    connect(Command35, &QPushButton::clicked, this, &Form1::Command35_Click);
    connect(Command36, &QPushButton::clicked, this, &Form1::Command36_Click);
    // Browser One is shown first once every page is filled.
    SSTab1->setCurrentIndex(0);
}

void Form1::buildTools(QWidget *frame5)
{
    Drive1 = placeControl<QComboBox>(frame5, "Drive1", 120, 300, 3255, 315);
    // If the host reports no drives, the box stays empty with no current entry.
    const QStringList drives = platform::hostSystem().drives();
    // Adding items to the empty box makes the first one current. The loop below then moves to each
    // entry that begins with "c:" in any case, so the last such entry wins.
    Drive1->addItems(drives);
    // The drive list starts on the current drive, C:.
    for (int i = 0; i < drives.size(); ++i)
        if (drives[i].startsWith(QLatin1String("c:"), Qt::CaseInsensitive))
            Drive1->setCurrentIndex(i);

    Command8 = bw::pushButton(frame5, "Command8", 3420, 300, 1215, 315, QStringLiteral("&Go There"));
    // Command9 and Command16 send WebBrowser4 to fixed folders. Command17 and Command18 start
    // programs and leave the views alone.
    Command9 = bw::pictureButton(frame5, "Command9", 4620, 120, 615, 555, QStringLiteral("Windows Desktop"),
                                 bw::icon("user-desktop"));
    Command16 = bw::pictureButton(frame5, "Command16", 5220, 120, 615, 555, QStringLiteral("My Documents"),
                                  bw::icon("folder-documents"));
    Command17 = bw::pictureButton(frame5, "Command17", 5820, 120, 615, 555, QStringLiteral("Windows Explorer"),
                                  bw::icon("system-file-manager-32"));
    Command18 = bw::pictureButton(frame5, "Command18", 6420, 120, 615, 555, QStringLiteral("Control Panel"),
                                  bw::icon("preferences-system-48"));
    // Command5 sends this box's text to WebBrowser1 on Browser One, not to this tab's WebBrowser4.
    Text3 = placeControl<QLineEdit>(frame5, "Text3", 7680, 360, 2775, 255, QStringLiteral("mailto:"));
    Command5 = bw::pictureButton(frame5, "Command5", 10500, 240, 735, 495, QStringLiteral("Send E-Mail"),
                                 bw::icon("mail-send-48"));

    connect(Command8, &QPushButton::clicked, this, &Form1::Command8_Click);
    connect(Command9, &QPushButton::clicked, this, &Form1::Command9_Click);
    connect(Command16, &QPushButton::clicked, this, &Form1::Command16_Click);
    connect(Command17, &QPushButton::clicked, this, &Form1::Command17_Click);
    connect(Command18, &QPushButton::clicked, this, &Form1::Command18_Click);
    connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
}

void Form1::buildMenus()
{
    QMenuBar *bar = menuBar();
    // This reads the left pane at call time. It returns null once the window is gone, and also
    // after unload, when the QPointer member has cleared. The shared menus get this callable
    // instead of a fixed pointer.
    auto firstView = [self = QPointer<Form1>(this)]() -> platform::WebView * {
        return self ? self->WebBrowser1.data() : nullptr;
    };

    QMenu *file = bw::menu(bar, QStringLiteral("&File"), "mnuFile");
    bw::item(file, QStringLiteral("&Open"), "open", this, [this] { open_Click(); });
    bw::item(file, QStringLiteral("&Print"), "print", this, [this] { print_Click(); });
    bw::item(file, QStringLiteral("Printer &Setup..."), "psetup", this, [this] { psetup_Click(); });
    bw::item(file, QStringLiteral("Exit"), "menu1a", this, [this] { menu1a_Click(); });

    QMenu *view = bw::menu(bar, QStringLiteral("&View"), "mnuView");
    bw::item(view, QStringLiteral("Single-Pane View"), "Menu3a", this, [this] { Menu3a_Click(); });
    // The item for this window's own layout is only checked. The Single-Pane item switches to
    // Form7.
    bw::checkedItem(view, QStringLiteral("Double-Pane View"), "Menu3b");

    // The shared menus get MultiPane and firstView, so the only view handed to them is
    // WebBrowser1.
    linkmenus::addFavoritesMenu(bar, BrowserLayout::MultiPane, this, firstView);

    // The Left Pane items drive WebBrowser1 and the Right Pane items drive WebBrowser2. Their
    // Search items call bc::portal rather than bc::search.
    QMenu *go = bw::menu(bar, QStringLiteral("&Go..."), "mnuGo");
    QMenu *left = bw::subMenu(go, QStringLiteral("Left Pane"), "Menu4a");
    bw::item(left, QStringLiteral("Back"), "Menu4aa", this, [this] { Menu4aa_Click(); });
    bw::item(left, QStringLiteral("Forward"), "Menu4ab", this, [this] { Menu4ab_Click(); });
    bw::item(left, QStringLiteral("Stop"), "Menu4ac", this, [this] { Menu4ac_Click(); });
    bw::item(left, QStringLiteral("Refresh"), "Menu4ad", this, [this] { Menu4ad_Click(); });
    bw::item(left, QStringLiteral("Search"), "Menu4ae", this, [this] { Menu4ae_Click(); });
    bw::item(left, QStringLiteral("Quorvel Entertainment Home"), "Menu4af", this, [this] { Menu4af_Click(); });
    QMenu *right = bw::subMenu(go, QStringLiteral("Right Pane"), "Menu4b");
    bw::item(right, QStringLiteral("Back"), "Menu4ba", this, [this] { Menu4ba_Click(); });
    bw::item(right, QStringLiteral("Forward"), "Menu4bb", this, [this] { Menu4bb_Click(); });
    bw::item(right, QStringLiteral("Stop"), "Menu4bc", this, [this] { Menu4bc_Click(); });
    bw::item(right, QStringLiteral("Refresh"), "Menu4bd", this, [this] { Menu4bd_Click(); });
    bw::item(right, QStringLiteral("Search"), "Menu4be", this, [this] { Menu4be_Click(); });
    bw::item(right, QStringLiteral("Quorvel Entertainment Home"), "Menu4bf", this, [this] { Menu4bf_Click(); });
    // These items come after the two pane submenus.
    linkmenus::addMailAndFeedbackItems(go, BrowserLayout::MultiPane, this, firstView);

    linkmenus::addLinksMenu(bar, BrowserLayout::MultiPane, this, firstView);
    localsystem::addMenu(bar, BrowserLayout::MultiPane, this, firstView);

    // These items leave this window through backToLauncher, switchToMail or switchTo Form7.
    QMenu *aurevo = bw::menu(bar, QStringLiteral("&Aurevo"), "mnuAurevo");
    bw::item(aurevo, QStringLiteral("Aurevo Launcher"), "pho1", this, [this] { pho1_Click(); });
    bw::item(aurevo, QStringLiteral("Open Belmora Mail"), "pho2", this, [this] { pho2_Click(); });
    bw::item(aurevo, QStringLiteral("Open Trekora (Single-Pane)"), "pho3", this, [this] { pho3_Click(); });

    QMenu *help = bw::menu(bar, QStringLiteral("&Help"), "mnuHelp");
    bw::item(help, QStringLiteral("Known Issues"), "menu2a", this, [this] { menu2a_Click(); });
    bw::item(help, QStringLiteral("Local Dirodi Features"), "locsys2", this, [this] { locsys2_Click(); });
    bw::item(help, QStringLiteral("Custom Features"), "cusfeats", this, [this] { cusfeats_Click(); });
    bw::item(help, QStringLiteral("About Cindervale Aurevo..."), "menu2b", this, [this] { menu2b_Click(); });
}

QList<platform::WebView *> Form1::views() const
{
    // The six views come in a fixed order as raw pointers. A view that has already been deleted
    // appears as null, so callers must check each one, as releaseAtUnload does.
    return {WebBrowser1, WebBrowser2, WebBrowser3, WebBrowser4, WebBrowser5, WebBrowser6};
}

void Form1::Form_Load()
{
    // The start pages, in this order; the views of hidden tabs load as well.
    bc::home(WebBrowser1);
    bc::navigate(WebBrowser2, addresses::osMakerHome());
    // The Tools tab's view starts at the C: root, the same drive Drive1 picks.
    bc::navigate(WebBrowser4, QStringLiteral("c:\\"));
    bc::navigate(WebBrowser5, QString::fromLatin1(addresses::kMakerPressPageNoSlash));
    bc::portal(WebBrowser3);
    bc::navigate(WebBrowser6, QString::fromLatin1(addresses::kTranslationPage));
}

void Form1::releaseAtUnload()
{
    // Each view is shut down before it is deleted. Deleting it clears its QPointer member, so
    // later handlers read null.
    for (platform::WebView *view : views()) {
        if (view) {
            view->shutdown();
            delete view;
        }
    }
}

void Form1::Command1_Click() { bc::back(WebBrowser1); }
void Form1::Command2_Click() { bc::forward(WebBrowser1); }
void Form1::Command3_Click() { bc::reload(WebBrowser1); }
void Form1::Command4_Click() { bc::stop(WebBrowser1); }
void Form1::Command6_Click() { bc::search(WebBrowser1); }
// Enter in any of the six boxes lands here, and the address always comes from Text1.
void Form1::Command7_Click() { bc::navigate(WebBrowser1, Text1->text()); }

void Form1::Command37_Click()
{
    // Stop goes to all six views in views() order, including those on hidden tabs.
    for (platform::WebView *view : views())
        bc::stop(view);
}

void Form1::Command15_Click() { bc::back(WebBrowser2); }
void Form1::Command14_Click() { bc::forward(WebBrowser2); }
void Form1::Command13_Click() { bc::reload(WebBrowser2); }
void Form1::Command12_Click() { bc::stop(WebBrowser2); }
void Form1::Command11_Click() { bc::search(WebBrowser2); }
void Form1::Command10_Click() { bc::navigate(WebBrowser2, Text2->text()); }
void Form1::Picture1_Click() { bc::home(WebBrowser1); }

// Sub-Browser One (WebBrowser3), Two (WebBrowser5) and Three (WebBrowser6).
void Form1::Command19_Click() { bc::back(WebBrowser3); }
void Form1::Command20_Click() { bc::forward(WebBrowser3); }
void Form1::Command21_Click() { bc::reload(WebBrowser3); }
void Form1::Command22_Click() { bc::stop(WebBrowser3); }
void Form1::Command23_Click() { bc::search(WebBrowser3); }
void Form1::Command24_Click() { bc::navigate(WebBrowser3, Text4->text()); }
void Form1::Command25_Click() { bc::back(WebBrowser5); }
void Form1::Command26_Click() { bc::forward(WebBrowser5); }
void Form1::Command27_Click() { bc::reload(WebBrowser5); }
void Form1::Command28_Click() { bc::stop(WebBrowser5); }
void Form1::Command29_Click() { bc::search(WebBrowser5); }
void Form1::Command30_Click() { bc::navigate(WebBrowser5, Text5->text()); }
void Form1::Command31_Click() { bc::back(WebBrowser6); }
void Form1::Command32_Click() { bc::forward(WebBrowser6); }
void Form1::Command33_Click() { bc::reload(WebBrowser6); }
void Form1::Command34_Click() { bc::stop(WebBrowser6); }
void Form1::Command35_Click() { bc::search(WebBrowser6); }
void Form1::Command36_Click() { bc::navigate(WebBrowser6, Text6->text()); }

// The drive list's value goes as the list shows it ("c: [label]"); the view reads it.
void Form1::Command8_Click() { bc::navigate(WebBrowser4, Drive1->currentText()); }
void Form1::Command9_Click() { bc::navigate(WebBrowser4, QStringLiteral("C:\\windows\\Desktop")); }
void Form1::Command16_Click() { bc::navigate(WebBrowser4, QStringLiteral("C:\\My Documents")); }
void Form1::Command17_Click() { bc::startProgram(QStringLiteral("explorer")); }
void Form1::Command18_Click() { bc::startProgram(QStringLiteral("C:\\windows\\control.exe")); }
// The mail box's text goes to WebBrowser1, on Browser One.
void Form1::Command5_Click() { bc::navigate(WebBrowser1, Text3->text()); }

void Form1::open_Click()
{
    // The dialog comes from the runtime. Its target is set before the modal show, so it opens
    // already bound to the multi-pane window.
    auto *dialog = forms::runtime().get<frmMain>();
    dialog->setTarget(frmMain::Target::MultiPane);
    forms::runtime().show(dialog, forms::ShowStyle::Modal);
}

void Form1::print_Click() { bc::showModal(QStringLiteral("frmPrint")); }
// The printer setup uses this window's own CommonDialog1.
void Form1::psetup_Click() { bc::printerSetup(CommonDialog1); }
void Form1::menu1a_Click() { bc::showModal(QStringLiteral("Form11")); }
// This does the same as the Aurevo menu's pho3 item: it switches to Form7.
void Form1::Menu3a_Click() { bc::switchTo(this, QStringLiteral("Form7")); }

void Form1::Menu4aa_Click() { bc::back(WebBrowser1); }
void Form1::Menu4ab_Click() { bc::forward(WebBrowser1); }
void Form1::Menu4ac_Click() { bc::stop(WebBrowser1); }
void Form1::Menu4ad_Click() { bc::reload(WebBrowser1); }
// The Go menu's Search calls bc::portal, while the toolbar's Command6 calls bc::search.
void Form1::Menu4ae_Click() { bc::portal(WebBrowser1); }
void Form1::Menu4af_Click() { bc::home(WebBrowser1); }
void Form1::Menu4ba_Click() { bc::back(WebBrowser2); }
void Form1::Menu4bb_Click() { bc::forward(WebBrowser2); }
void Form1::Menu4bc_Click() { bc::stop(WebBrowser2); }
void Form1::Menu4bd_Click() { bc::reload(WebBrowser2); }
void Form1::Menu4be_Click() { bc::portal(WebBrowser2); }
void Form1::Menu4bf_Click() { bc::home(WebBrowser2); }

void Form1::pho1_Click() { bc::backToLauncher(this); }
void Form1::pho2_Click() { bc::switchToMail(this); }
void Form1::pho3_Click() { bc::switchTo(this, QStringLiteral("Form7")); }

void Form1::menu2a_Click() { bc::showModal(QStringLiteral("Form4")); }
void Form1::locsys2_Click() { bc::showModal(QStringLiteral("Form8")); }
void Form1::cusfeats_Click() { bc::showModal(QStringLiteral("Form9")); }
void Form1::menu2b_Click() { bc::showModal(QStringLiteral("Form3")); }
