/*
 * Builds the main window: a toolbar of picture buttons, a hidden holder for the messaging session,
 * message store, dialog helper and clock timer, the child-window area and a status bar, then the
 * menus. Sizes and places are given in twips and passed through twips(); the status bar's frame
 * lines are kept by number and moved on each resize. The commands flags (online, canDelete,
 * canNext, canPrevious) decide what updateMenus enables, and listBuilt and followListLine change
 * them before calling it. Closing runs Form_QueryUnload, which unloads the child windows first,
 * then Form_Unload, which stops the timer and signs off.
 */
#include "mail/maildesk.h"

#include "mail/autosizelabel.h"
#include "mail/linepanel.h"
#include "mail/maillst.h"
#include "mail/mailoptfrm.h"
#include "mail/messagelistbox.h"
#include "mail/module1.h"
#include "platform/clock.h"
#include "platform/commondialog.h"
#include "platform/messaging.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

using forms::twips;

namespace {

const QColor kPanelGrey(0xC0, 0xC0, 0xC0);
const QColor kShadowGrey(0x80, 0x80, 0x80);

// Converts each of the four twip coordinates with twips(), so callers can pass design positions as
// they stand.
QLine twipsLine(int x1, int y1, int x2, int y2) { return QLine(twips(x1), twips(y1), twips(x2), twips(y2)); }

QAction *menuItem(QMenu *menu, const char *name, const QString &caption)
{
    auto *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

Maildesk::Maildesk() : QMainWindow(nullptr), forms::Form(this)
{
    setObjectName(QStringLiteral("Maildesk"));
    setWindowTitle(QStringLiteral("Cindervale Aurveo- Belmora"));
    setWindowIcon(QIcon(QStringLiteral(":/images/mail/maildesk.png")));
    // Position and size are design values in twips.
    move(forms::twipsPoint(2250, 1725));
    resize(forms::twipsSize(9030, 5325));

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Set before the build helpers run, as each of them parents its panel to centralWidget().
    setCentralWidget(central);

    buildToolbar();
    buildHolder();

    mdiArea = new QMdiArea(central);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    // The area's background is the desktop's colour for an active caption's text.
    mdiArea->setBackground(palette().color(QPalette::Active, QPalette::HighlightedText));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    buildStatusBar();

    // Top to bottom: toolbar, holder, child-window area with all spare height, status bar; the
    // hidden holder takes no room in the column.
    column->addWidget(Picture2);
    column->addWidget(Picture3);
    column->addWidget(mdiArea, 1);
    column->addWidget(Picture1);

    // Last, because buildMenus connects to mdiArea, and updateMenus needs both the menu actions
    // and the toolbar buttons to exist.
    buildMenus();
    updateMenus();
}

// Defined here, where platform::CommonDialog is a complete type, as the unique_ptr member's
// deleter needs.
Maildesk::~Maildesk() = default;

void Maildesk::buildToolbar()
{
    Picture2 = new LinePanel(centralWidget());
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setBackgroundColor(kPanelGrey);
    // A fixed height, like the status bar's, leaves all spare height to the child-window area.
    Picture2->setFixedHeight(twips(765));
    Picture2->addLine(twipsLine(0, 0, 0, 540), Qt::white); // Line1
    connect(Picture2, &LinePanel::resized, this, &Maildesk::Picture2_Resize);

    // Places in twips.
    auto button = [this](const QByteArray &name, const QString &picture, const QString &tip, QRect place) {
        auto *b = forms::placeControl<QPushButton>(Picture2, name.constData(), place.left(), place.top(),
                                                   place.width(), place.height());
        b->setIcon(QIcon(picture));
        // The icon is 8 pixels smaller than the button each way, 4 on each side when centred.
        b->setIconSize(QSize(b->height() - 8, b->height() - 8));
        b->setToolTip(tip);
        b->setAccessibleName(tip);
        // The toolbar never takes the focus from the active child window's control.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    const struct {
        const char *picture;
        const char *tip;
    } sends[4] = {
        {"compose", "Compose a New Message"},
        {"reply", "Reply to Current Message"},
        {"replyall", "Reply All"},
        {"forward", "Forward This Message"},
    };
    for (int i = 0; i < 4; ++i) {
        // Names and click indexes run 6 to 9, matching SendCtl(index). Each button starts 660
        // twips after the last and is 675 wide, so neighbours overlap by 15; for i = 2 this gives
        // SendCtl(8), left 1440, and a click calls SendCtl_Click(8).
        m_sendCtl[i] = button("SendCtl(" + QByteArray::number(6 + i) + ')',
                              QStringLiteral(":/images/mail/%1.png").arg(QLatin1String(sends[i].picture)),
                              QString::fromLatin1(sends[i].tip), QRect(120 + 660 * i, 120, 675, 570));
        connect(m_sendCtl[i], &QPushButton::clicked, this, [this, i] { SendCtl_Click(6 + i); });
    }
    // Delete starts at 2760, overlapping the last send button (2100 to 2775) by the same 15 twips.
    Delete = button("Delete", QStringLiteral(":/images/mail/delete.png"), QStringLiteral("Delete This Message"),
                    QRect(2760, 120, 675, 570));
    // Previous spans 8040 to 8475 and Next starts at 8460, again a 15-twip overlap.
    Previous = button("Previous", QStringLiteral(":/images/mail/previous.png"), QStringLiteral("Previous Message"),
                      QRect(8040, 60, 435, 375));
    Next = button("Next", QStringLiteral(":/images/mail/next.png"), QStringLiteral("Next Message"),
                  QRect(8460, 60, 405, 375));
    // The two arrows show a second picture while held down.
    for (auto [b, up, down] : {std::tuple{Previous, "previous", "previous-down"}, std::tuple{Next, "next", "next-down"}}) {
        const QIcon upIcon(QStringLiteral(":/images/mail/%1.png").arg(QLatin1String(up)));
        const QIcon downIcon(QStringLiteral(":/images/mail/%1.png").arg(QLatin1String(down)));
        // A plain pointer copy for the lambdas to capture; each lambda holds its own copy of both
        // icons.
        QPushButton *target = b;
        connect(b, &QPushButton::pressed, this, [target, downIcon] { target->setIcon(downIcon); });
        connect(b, &QPushButton::released, this, [target, upIcon] { target->setIcon(upIcon); });
    }
    connect(Delete, &QPushButton::clicked, this, &Maildesk::Delete_Click);
    connect(Previous, &QPushButton::clicked, this, &Maildesk::Previous_Click);
    connect(Next, &QPushButton::clicked, this, &Maildesk::Next_Click);
}

void Maildesk::buildHolder()
{
    Picture3 = new QWidget(centralWidget());
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setFixedHeight(twips(975));
    auto *note = new QLabel(QStringLiteral("These controls are invisible at run time."), Picture3);
    note->setObjectName(QStringLiteral("Label1"));
    // Hidden right after building, so its 975-twip height never shows; it only parents the label,
    // while the objects below are children of the main window.
    Picture3->hide();

    // Both messaging objects open their dialogs over the main window.
    MapiSess = new platform::MapiSession(this);
    MapiSess->setObjectName(QStringLiteral("MapiSess"));
    MapiSess->setDialogParent(this);
    MapiMess = new platform::MapiMessages(this);
    MapiMess->setObjectName(QStringLiteral("MapiMess"));
    MapiMess->setDialogParent(this);

    // Owned by the unique_ptr member and freed with the window.
    CMDialog1 = std::make_unique<platform::CommonDialog>(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The time label is refreshed every 15 seconds, from construction until Form_Unload stops the
    // timer.
    Timer1->setInterval(15000);
    connect(Timer1, &QTimer::timeout, this, &Maildesk::Timer1_Timer);
    // Started during construction, but its first tick arrives only once the event loop runs, by
    // which time buildStatusBar has created TimeLbl.
    Timer1->start();
}

void Maildesk::buildStatusBar()
{
    Picture1 = new LinePanel(centralWidget());
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackgroundColor(kPanelGrey);
    Picture1->setFixedHeight(twips(330));
    // The bar takes no input, yet its labels keep their normal text colour.
    QPalette p = Picture1->palette();
    p.setColor(QPalette::Disabled, QPalette::WindowText, p.color(QPalette::Active, QPalette::WindowText));
    Picture1->setPalette(p);
    Picture1->setEnabled(false);

    // The two self-sizing labels: only their design corners count.
    MsgCountLbl = forms::placeControl<AutoSizeLabel>(Picture1, "MsgCountLbl", 120, 75, 0, 0,
                                                     QStringLiteral("Message Count Information"));
    // UnreadLbl is a plain label with a fixed 1575 by 255 box, unlike the two self-sizing labels.
    UnreadLbl = forms::placeControl<QLabel>(Picture1, "UnreadLbl", 3000, 60, 1575, 255);
    // The x of 7500 is only a starting place: Picture1_Resize pins the label 265 twips from the
    // right edge.
    TimeLbl = forms::placeControl<AutoSizeLabel>(Picture1, "TimeLbl", 7500, 75, 0, 0, QStringLiteral("Time"));

    // The numbers are kept because Picture1_Resize moves these lines. Each box pair is grey on top
    // or left and white on bottom or right, drawing a sunken frame, and the design lengths of
    // 10800 and 7260 twips hold only until the first resize.
    m_topLine2[0] = Picture1->addLine(twipsLine(0, 0, 10800, 0), Qt::black);
    m_topLine2[1] = Picture1->addLine(twipsLine(0, 15, 10800, 15), Qt::white);
    m_msgBoxLine[0] = Picture1->addLine(twipsLine(60, 60, 7260, 60), kShadowGrey);
    m_msgBoxLine[1] = Picture1->addLine(twipsLine(60, 300, 7260, 300), Qt::white);
    m_msgBoxSide[0] = Picture1->addLine(twipsLine(60, 60, 60, 300), kShadowGrey);
    m_msgBoxSide[1] = Picture1->addLine(twipsLine(7260, 60, 7260, 300), Qt::white);
    // The time box's horizontal places are replaced at every resize; only its heights, 60 to 300,
    // are kept.
    m_timeBoxLine[0] = Picture1->addLine(twipsLine(7320, 60, 8580, 60), kShadowGrey);
    m_timeBoxLine[1] = Picture1->addLine(twipsLine(7320, 300, 8580, 300), Qt::white);
    m_timeBoxSide[0] = Picture1->addLine(twipsLine(7320, 60, 7320, 300), kShadowGrey);
    m_timeBoxSide[1] = Picture1->addLine(twipsLine(8580, 60, 8580, 300), Qt::white);
    connect(Picture1, &LinePanel::resized, this, &Maildesk::Picture1_Resize);
}

void Maildesk::buildMenus()
{
    QMenuBar *bar = menuBar();
    auto menu = [bar](const char *name, const QString &caption) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(QLatin1String(name));
        return m;
    };

    mnuFile = menu("mnuFile", QStringLiteral("&File"));
    PrintMessage = menuItem(mnuFile, "PrintMessage", QStringLiteral("&Print Message"));
    PrSetup = menuItem(mnuFile, "PrSetup", QStringLiteral("Prin&ter Setup..."));
    mnuFile->addSeparator();
    Exit = menuItem(mnuFile, "Exit", QStringLiteral("E&xit"));

    mnuEdit = menu("mnuEdit", QStringLiteral("&Edit"));
    EditDelete = menuItem(mnuEdit, "EditDelete", QStringLiteral("Delete"));

    mnuMail = menu("mnuMail", QStringLiteral("&Mail"));
    Logon = menuItem(mnuMail, "Logon", QStringLiteral("Lo&gon"));
    LogOff = menuItem(mnuMail, "LogOff", QStringLiteral("Log&off"));
    mnuMail->addSeparator();
    rMsgList = menuItem(mnuMail, "rMsgList", QStringLiteral("Update Message List"));

    mnuOptions = menu("mnuOptions", QStringLiteral("&Options"));
    MailOpts = menuItem(mnuOptions, "MailOpts", QStringLiteral("&Mail..."));
    mnuFonts = mnuOptions->addMenu(QStringLiteral("&Fonts"));
    mnuFonts->setObjectName(QStringLiteral("mnuFonts"));
    FontScreen = menuItem(mnuFonts, "FontScreen", QStringLiteral("&Screen..."));
    FontPrt = menuItem(mnuFonts, "FontPrt", QStringLiteral("&Printer..."));
    DispTools = menuItem(mnuOptions, "DispTools", QStringLiteral("&Display Tools"));
    DispTools->setCheckable(true);
    DispTools->setChecked(true);

    mnuAddress = menu("mnuAddress", QStringLiteral("&Address"));
    ShowAB = menuItem(mnuAddress, "ShowAB", QStringLiteral("Show Address Book"));

    mnuWindow = menu("mnuWindow", QStringLiteral("Window"));
    const char *arrangeCaptions[4] = {"&Cascade", "Tile Horizontally", "Tile Vertically", "Arrange Icons"};
    for (int i = 0; i < 4; ++i) {
        wa[i] = menuItem(mnuWindow, "wa", QString::fromLatin1(arrangeCaptions[i]));
        // Each item is first named "wa" and then renamed "wa(0)" to "wa(3)"; the index passed to
        // wa_Click is the caption's position in this list.
        wa[i]->setObjectName(QStringLiteral("wa(%1)").arg(i));
        connect(wa[i], &QAction::triggered, this, [this, i] { wa_Click(i); });
    }
    // The numbered window entries are rebuilt both when the menu opens and when another child
    // window becomes active, so the check mark follows the active window.
    connect(mnuWindow, &QMenu::aboutToShow, this, &Maildesk::fillWindowList);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &Maildesk::fillWindowList);

    mnuAurevo = menu("mnuAurevo", QStringLiteral("&Aurevo"));
    pho1 = menuItem(mnuAurevo, "pho1", QStringLiteral("Open the Aurevo Launcher"));
    pho2 = menuItem(mnuAurevo, "pho2", QStringLiteral("Open Trekora (Single-Pane)"));
    pho3 = menuItem(mnuAurevo, "pho3", QStringLiteral("Open Trekora (Double-Pane)"));

    mnuHelp = menu("mnuHelp", QStringLiteral("&Help"));
    About = menuItem(mnuHelp, "About", QStringLiteral("&About"));

    connect(PrintMessage, &QAction::triggered, this, &Maildesk::PrintMessage_Click);
    connect(PrSetup, &QAction::triggered, this, &Maildesk::PrSetup_Click);
    connect(Exit, &QAction::triggered, this, &Maildesk::Exit_Click);
    connect(EditDelete, &QAction::triggered, this, &Maildesk::EditDelete_Click);
    connect(Logon, &QAction::triggered, this, &Maildesk::Logon_Click);
    connect(LogOff, &QAction::triggered, this, &Maildesk::logoff_Click);
    connect(rMsgList, &QAction::triggered, this, &Maildesk::rMsgList_Click);
    connect(MailOpts, &QAction::triggered, this, &Maildesk::MailOpts_Click);
    connect(FontScreen, &QAction::triggered, this, &Maildesk::FontScreen_Click);
    connect(FontPrt, &QAction::triggered, this, &Maildesk::FontPrt_Click);
    // The action has inverted its own check mark by the time this runs.
    connect(DispTools, &QAction::triggered, this, &Maildesk::DispTools_Click);
    connect(ShowAB, &QAction::triggered, this, &Maildesk::ShowAB_Click);
    connect(pho1, &QAction::triggered, this, &Maildesk::pho1_Click);
    connect(pho2, &QAction::triggered, this, &Maildesk::pho2_Click);
    connect(pho3, &QAction::triggered, this, &Maildesk::pho3_Click);
    connect(About, &QAction::triggered, this, &Maildesk::About_Click);
}

// index runs 6 to 9, the numbers used in the buttons' names; SendCtl(6) is the compose button.
QPushButton *Maildesk::SendCtl(int index) const { return m_sendCtl[index - 6]; }
// Each of these accessors takes 0 or 1 and reads the line's current pixel coordinates from the
// panel, so it reflects any resize.
QLine Maildesk::TopLine2(int index) const { return Picture1->line(m_topLine2[index]); }
QLine Maildesk::MsgBoxLine(int index) const { return Picture1->line(m_msgBoxLine[index]); }
QLine Maildesk::MsgBoxSide(int index) const { return Picture1->line(m_msgBoxSide[index]); }
QLine Maildesk::TimeBoxLine(int index) const { return Picture1->line(m_timeBoxLine[index]); }
QLine Maildesk::TimeBoxSide(int index) const { return Picture1->line(m_timeBoxSide[index]); }

// Reports the viewport's pixel height at 15 twips per pixel, the ratio of 1440 twips per inch at
// 96 pixels per inch.
int Maildesk::innerHeightTwips() const { return mdiArea->viewport()->height() * 15; }

void Maildesk::updateTimeLabel()
{
    // 24-hour time from the platform clock; AutoSizeLabel's setText also resizes the label to fit
    // the new text.
    TimeLbl->setText(platform::clock().now().toString(QStringLiteral("HH:mm:ss")));
}

void Maildesk::updateMenus()
{
    // Logon is enabled only offline and the listed commands only online; Delete, Next and Previous
    // also need their own flag, and items not named here are left as they are.
    const bool online = commands.online;
    Logon->setEnabled(!online);
    for (QAction *a : {LogOff, rMsgList, PrintMessage, EditDelete, DispTools})
        a->setEnabled(online);
    for (QPushButton *b : m_sendCtl)
        b->setEnabled(online);
    Delete->setEnabled(online && commands.canDelete);
    Next->setEnabled(online && commands.canNext);
    Previous->setEnabled(online && commands.canPrevious);
}

void Maildesk::listBuilt()
{
    // A freshly built list allows all three; followListLine narrows this as the current line
    // moves.
    commands.canDelete = commands.canNext = commands.canPrevious = true;
    updateMenus();
}

void Maildesk::followListLine(int line, int count)
{
    // With no current line the list counts as at its end only when it is empty.
    const bool last = line < 0 ? count == 0 : line == count - 1;
    if (line == 0) {
        commands.canPrevious = false;
    } else if (last) {
        commands.canNext = false;
    } else {
        commands.canPrevious = true;
        commands.canNext = true;
    }
    updateMenus();
}

void Maildesk::MDIForm_Load()
{
    updateTimeLabel();
    Module1::SendWithDialogs = -1;
    // Run once by hand, because the design lengths fit 10800 twips rather than the panel's real
    // width until the panel sends resized.
    Picture1_Resize();
    Picture2->update();
    MsgCountLbl->setText(QStringLiteral("Off Line"));
}

bool Maildesk::Form_QueryUnload(forms::UnloadMode)
{
    // The child windows go first, newest first; the list window lets itself close
    // because the main window is closing.
    m_closingDown = true;
    // A copy, since each unload below changes the runtime's list of loaded forms.
    const QList<forms::Form *> loaded = forms::runtime().loadedForms();
    for (auto it = loaded.crbegin(); it != loaded.crend(); ++it) {
        forms::Form *f = *it;
        // Only forms inside this window are asked, with FormCode as the mode. The first refusal
        // clears m_closingDown and cancels the close, and forms already unloaded stay unloaded.
        if (f != this && isAncestorOf(f->widget()) && !forms::runtime().unload(f, forms::UnloadMode::FormCode)) {
            m_closingDown = false;
            return false;
        }
    }
    return true;
}

void Maildesk::Form_Unload()
{
    // Stopped first, so no tick updates the time label while the window is being taken down.
    Timer1->stop();
    // Sign off while this window still stands to parent the progress window; the
    // session's destructor would otherwise do it during deletion.
    if (MapiSess->SessionID() != 0) {
        try {
            MapiSess->setAction(platform::MapiSession::SignOff);
        } catch (const platform::Error &) {
            // Signing off ends the session whatever the server says.
        }
    }
}

void Maildesk::Timer1_Timer() { updateTimeLabel(); }

void Maildesk::Picture1_Resize()
{
    const int w = Picture1->width();
    // The right-hand boxes are measured from the panel's width: the time box runs from 1200 to 60
    // twips short of the edge, and the message box ends 1290 short, leaving a 90-twip gap.
    // Vertical ends stay as built.
    const int timeBoxLeft = w - twips(1200);
    const int timeBoxRight = w - twips(60);
    const int msgBoxRight = w - twips(1290);
    // Keeps the label's right edge 265 twips from the panel's right edge, using the label's width
    // at this moment.
    TimeLbl->move(w - TimeLbl->width() - twips(265), TimeLbl->y());
    // The two top rules keep their left end and stretch to the full width.
    for (int n : m_topLine2) {
        const QLine l = Picture1->line(n);
        Picture1->setLine(n, QLine(l.p1(), QPoint(w, l.y2())));
    }
    for (int n : m_timeBoxLine) {
        const QLine l = Picture1->line(n);
        Picture1->setLine(n, QLine(timeBoxLeft, l.y1(), timeBoxRight, l.y2()));
    }
    const QLine left = Picture1->line(m_timeBoxSide[0]);
    Picture1->setLine(m_timeBoxSide[0], QLine(timeBoxLeft, left.y1(), timeBoxLeft, left.y2()));
    const QLine right = Picture1->line(m_timeBoxSide[1]);
    Picture1->setLine(m_timeBoxSide[1], QLine(timeBoxRight, right.y1(), timeBoxRight, right.y2()));
    // The message box keeps its left side and the left ends of its lines; only its right side and
    // right ends move.
    for (int n : m_msgBoxLine) {
        const QLine l = Picture1->line(n);
        Picture1->setLine(n, QLine(l.p1(), QPoint(msgBoxRight, l.y2())));
    }
    const QLine side = Picture1->line(m_msgBoxSide[1]);
    Picture1->setLine(m_msgBoxSide[1], QLine(msgBoxRight, side.y1(), msgBoxRight, side.y2()));
    // Each setLine already asked for a repaint; Qt merges pending update requests into one paint.
    Picture1->update();
}

// The toolbar buttons keep their twip places, so only a repaint is needed.
void Maildesk::Picture2_Resize() { Picture2->update(); }

void Maildesk::wa_Click(int index)
{
    // The index is the menu position set in buildMenus; any other value does nothing.
    switch (index) {
    case 0:
        mdiArea->cascadeSubWindows();
        break;
    case 1:
        tileStacked(true);
        break;
    case 2:
        tileStacked(false);
        break;
    case 3:
        arrangeIcons();
        break;
    }
}

// Tile horizontally: the open child windows one above the other, each the area's
// full width; vertically: side by side, each its full height. Minimised ones stay.
void Maildesk::tileStacked(bool horizontally)
{
    // Creation order fixes each window's slot, so the oldest window goes to the top or left.
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized())
            windows.append(w);
    if (windows.isEmpty())
        return;
    const QRect area = mdiArea->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows.at(i);
        // Restored first, so the geometry set next becomes the window's normal geometry.
        if (w->isMaximized())
            w->showNormal();
        if (horizontally) {
            // Each edge is total * i / n, so the pieces share out the remainder and add up
            // exactly: a height of 100 over 3 windows gives tops 0, 33 and 66 and heights 33, 33
            // and 34.
            const int top = area.height() * i / n;
            w->setGeometry(0, top, area.width(), area.height() * (i + 1) / n - top);
        } else {
            const int left = area.width() * i / n;
            w->setGeometry(left, 0, area.width() * (i + 1) / n - left, area.height());
        }
    }
}

// Minimised child windows in rows along the bottom of the area, left to right.
void Maildesk::arrangeIcons()
{
    const QRect area = mdiArea->viewport()->rect();
    int x = 0;
    // y is the bottom of the current row; it starts at the viewport's height and moves up one row
    // at each wrap.
    int y = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow *w : mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isVisible() || !w->isMinimized())
            continue;
        const QSize size = w->size();
        // Wraps only when the row already holds a window, so an icon wider than the area still
        // gets a row of its own. With a width of 300 and icons 160 by 30, the first goes to x 0 on
        // the bottom row; the second would end at 320, so it starts a row 30 higher.
        if (x > 0 && x + size.width() > area.width()) {
            x = 0;
            y -= rowHeight;
            rowHeight = 0;
        }
        // A row's height is the height of its first icon.
        if (rowHeight == 0) {
            rowHeight = size.height();
        }
        w->move(x, y - rowHeight);
        x += size.width();
    }
}

void Maildesk::fillWindowList()
{
    // deleteLater rather than delete: an entry's own triggered handler calls setActiveSubWindow,
    // whose subWindowActivated signal reruns this function while that entry is still emitting.
    for (QAction *a : std::as_const(m_windowListActions)) {
        mnuWindow->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList(QMdiArea::CreationOrder);
    int number = 0;
    for (QMdiSubWindow *w : windows) {
        // Keeps windows that are visible or minimised.
        if (!w->isVisible() && !w->isMinimized())
            continue;
        // The separator goes only before the first entry and is stored with the entries, so the
        // next rebuild removes it too; with no windows the menu keeps only the arrange items.
        if (number == 0)
            m_windowListActions.append(mnuWindow->addSeparator());
        ++number;
        // Ampersands are doubled so a title's ampersand shows as itself instead of marking a
        // shortcut.
        const QString title = w->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&"));
        // Numbers 1 to 9 get a mnemonic, so a third window titled "R&D" becomes "&3 R&&D"; from 10
        // on, no mnemonic is set.
        QAction *a = mnuWindow->addAction(number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(title)
                                                      : QStringLiteral("%1 %2").arg(number).arg(title));
        a->setCheckable(true);
        a->setChecked(w == mdiArea->activeSubWindow());
        // The entry can outlive its window; a closed window leaves the pointer null, and the click
        // then does nothing.
        QPointer<QMdiSubWindow> target = w;
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            // A minimised window is restored before it is made active.
            if (target->isMinimized())
                target->showNormal();
            mdiArea->setActiveSubWindow(target);
        });
        m_windowListActions.append(a);
    }
}

void Maildesk::DispTools_Click()
{
    MailLst *list = forms::runtime().loaded<MailLst>();
    if (!list)
        return;
    const bool shown = DispTools->isChecked();
    list->Tools->setVisible(shown);
    const int strip = list->Tools->height();
    // k is +1 or -1 to grow or shrink a normal window by the strip; a takes the strip's height off
    // the list's height when the window is maximised and the strip is shown, and is 0 when it is
    // hidden.
    const int k = shown ? 1 : -1;
    const int a = shown ? -strip : 0;
    // A minimised list window only has the strip's visibility changed; its size is left alone.
    if (list->isMinimized())
        return;
    if (list->isMaximized()) {
        // When maximised, the list fills the viewport below its own top, less 90 twips and any
        // shown strip, and never goes below 0.
        list->MList->resize(list->MList->width(),
                            std::max(0, mdiArea->viewport()->height() - twips(90) - list->MList->y() + a));
    } else {
        list->resize(list->width(), list->height() + k * strip);
    }
}

void Maildesk::Exit_Click()
{
    // Logs off only when a session exists, so an offline exit goes straight to end().
    if (MapiSess->SessionID() != 0)
        Module1::LogoffSession();
    forms::runtime().end();
}

void Maildesk::About_Click() { forms::runtime().show(QStringLiteral("Form3"), forms::ShowStyle::Modal); }

void Maildesk::MailOpts_Click()
{
    Module1::OptionsPage = 1;
    forms::runtime().show(forms::runtime().get<MailOptFrm>(), forms::ShowStyle::Modal);
}

void Maildesk::Logon_Click() { Module1::LogonSession(); }
void Maildesk::logoff_Click() { Module1::LogoffSession(); }
void Maildesk::rMsgList_Click() { Module1::UpdateMessageList(); }

// Closes the main window; pho2 and pho3 do the same, then open another form.
void Maildesk::pho1_Click() { forms::runtime().unload(this); }

void Maildesk::pho2_Click()
{
    // Form7 is shown only when unload returns true, so a close refused by a child window leaves
    // the main window up and opens nothing.
    if (forms::runtime().unload(this))
        forms::runtime().show(QStringLiteral("Form7"), forms::ShowStyle::Modal);
}

void Maildesk::pho3_Click()
{
    // Same order as pho2_Click, opening Form1 instead.
    if (forms::runtime().unload(this))
        forms::runtime().show(QStringLiteral("Form1"), forms::ShowStyle::Modal);
}

