/*
 * Builds the message list as a child window of Maildesk: a grey panel holding a heading label, a
 * list box drawn with tab stops, a bottom tool strip with Trash and printer drop targets, and two
 * hidden pictures used only as icon sources. An event filter passes the panel's resizes, the
 * list's Enter key and the mouse presses and moves on its viewport to the Form-style handlers.
 * Each change of the current line first updates Maildesk's Next and Previous, then sets MapiMess's
 * message index. Double-click or Enter opens a viewer, or brings an open one forward, using each
 * line's item data as the marker. Drags from the list onto the targets delete or print through
 * Module1, and service errors are shown rather than passed on.
 */
#include "mail/maillst.h"

#include "mail/dropimage.h"
#include "mail/linepanel.h"
#include "mail/maildesk.h"
#include "mail/messagelistbox.h"
#include "mail/module1.h"
#include "platform/messaging.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

using forms::twips;

namespace {

// The grey used for both the panel background and the tool strip.
const QColor kPanelGrey(0xC0, 0xC0, 0xC0);

// Draws each line with a list box's default tab stops: every 32 dialog units, that
// is every 8 average characters of the list's font.
class TabStopDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The text is taken out before the style draws the row, so the background, selection and focus
    // are drawn without it. The text is then drawn once with a tab layout; with an average
    // character width of 6 px, the stops fall every 48 px.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        // Disabled rows use the disabled colour group, and selected rows use the highlighted-text
        // colour, so the text stays readable on the selection.
        const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        const QPalette::ColorRole role = (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setWrapMode(QTextOption::NoWrap);
        layout.setTabStopDistance(8 * QFontMetricsF(opt.font).averageCharWidth());
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(group, role));
        // Clipping to the text rectangle and not wrapping keep a long line on one row inside its
        // cell.
        painter->setClipRect(textRect);
        painter->drawText(QRectF(textRect), text, layout);
        painter->restore();
    }
};

// Every caller here checks the result for null, so the handlers do nothing when there is no loaded
// main window.
Maildesk *desk() { return forms::runtime().loaded<Maildesk>(); }

} // namespace

MailLst::MailLst() : QMdiSubWindow(nullptr), forms::Form(this)
{
    setObjectName(QStringLiteral("MailLst"));
    setWindowTitle(QStringLiteral("Mail List"));
    // The runtime deletes unloaded windows itself.
    setAttribute(Qt::WA_DeleteOnClose, false);

    content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    QPalette grey = content->palette();
    grey.setColor(QPalette::Window, kPanelGrey);
    content->setPalette(grey);
    content->setAutoFillBackground(true);
    setWidget(content);

    // Sizes itself to its text: only its design corner counts.
    Headings = forms::placeControl<AutoSizeLabel>(content, "Headings", 180, 60, 0, 0, QStringLiteral("Listbox Headings"));
    Headings->setFont(QFont(QStringLiteral("Arial"), 8));

    MList = forms::placeControl<MessageListBox>(content, "MList", 90, 360, 6495, 2010);
    MList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    MList->setUniformItemSizes(true);
    MList->setItemDelegate(new TabStopDelegate(MList));
    // The mouse events of a list box reach its viewport, not the list itself, so keys are watched
    // on the list and presses and moves on the viewport.
    MList->installEventFilter(this);
    MList->viewport()->installEventFilter(this);
    // The row argument is ignored; MList_Click reads the current row itself.
    connect(MList, &MessageListBox::currentRowChanged, this, [this](int) { MList_Click(); });
    connect(MList, &MessageListBox::rowDoubleClicked, this, [this](int) { MList_DBLClick(); });

    Tools = new LinePanel(content);
    Tools->setObjectName(QStringLiteral("Tools"));
    Tools->setBackgroundColor(kPanelGrey);
    // The strip has a fixed height. A black line at y 0 and a white one at y 1 give it an etched
    // top edge, and Tools_Resize stretches their right ends to the strip's width.
    Tools->setFixedHeight(twips(615));
    m_line1[0] = Tools->addLine(QLine(0, 0, twips(6660), 0), Qt::black);
    m_line1[1] = Tools->addLine(QLine(0, 1, twips(6660), 1), Qt::white);
    connect(Tools, &LinePanel::resized, this, &MailLst::Tools_Resize);

    Trash = forms::placeControl<DropImage>(Tools, "Trash", 300, 60, 480, 480);
    Trash->setPixmap(QPixmap(QStringLiteral(":/images/mail/trash.png")));
    Trash->setToolTip(QStringLiteral("Delete"));
    connect(Trash, &DropImage::dropped, this, &MailLst::Trash_DragDrop);
    PrtImage = forms::placeControl<DropImage>(Tools, "PrtImage", 1200, 60, 480, 480);
    PrtImage->setPixmap(QPixmap(QStringLiteral(":/images/mail/printer.png")));
    PrtImage->setToolTip(QStringLiteral("Print"));
    connect(PrtImage, &DropImage::dropped, this, &MailLst::PrtImage_DragDrop);
    // The list's own drag starts on the list box (see MList_MouseMove).
    Trash->setDragSource(MList);
    PrtImage->setDragSource(MList);

    // Both pictures stay hidden; showNewMailIcon only copies their pixmaps into the window icon.
    NewMail = forms::placeControl<QLabel>(content, "NewMail", 5880, 2820, 480, 480);
    NewMail->setPixmap(QPixmap(QStringLiteral(":/images/mail/newmail.png")));
    NewMail->hide();
    nonew = forms::placeControl<QLabel>(content, "nonew", 5280, 2880, 480, 480);
    nonew->setPixmap(QPixmap(QStringLiteral(":/images/mail/nonewmail.png")));
    nonew->hide();
    setWindowIcon(QIcon(QStringLiteral(":/images/mail/nonewmail.png")));

    // A resize of the panel runs layoutTools and then Form_Resize in the filter below.
    content->installEventFilter(this);

    // A child window of the main window, which loads first when needed.
    Maildesk *main = forms::runtime().get<Maildesk>();
    main->mdiArea->addSubWindow(this);
    // The design place lies below the visible part of the area at the main window's
    // design size: start at the area's corner with the design width.
    setGeometry(0, 0, twips(6630), twips(3555));
}

void MailLst::Form_Load()
{
    // A list window made while Display Tools is unchecked starts without its strip.
    if (Maildesk *main = desk())
        Tools->setVisible(main->DispTools->isChecked());
    // This resize changes the panel's size, and through the filter that lays out the strip and the
    // list. Tools_Resize is called directly so the strip's lines match its width at once.
    resize(width(), twips(3945));
    Tools_Resize();
    Headings->setText(Module1::MessageListHeading());
}

// While the main window is not closing and the session ID is nonzero, closing the window only
// minimizes it and refuses the unload. With no main window, or no session, the unload goes ahead.
bool MailLst::Form_QueryUnload(forms::UnloadMode)
{
    Maildesk *main = desk();
    if (main && !main->isClosingDown() && main->MapiMess->SessionID() != 0) {
        showMinimized();
        return false;
    }
    return true;
}

void MailLst::layoutTools()
{
    // Keeps the strip pinned to the bottom of the panel across its whole width.
    Tools->setGeometry(0, content->height() - Tools->height(), content->width(), Tools->height());
}

void MailLst::Form_Resize()
{
    if (isMinimized())
        return;
    Maildesk *main = desk();
    const int a = (main && main->DispTools->isChecked()) ? Tools->height() : 0;
    // A minimum height that the strip lowers when it is shown: with a 615-twip strip, a window
    // shorter than 1885 twips snaps back to 2500. The early return leaves the list layout to the
    // panel resize that this resize causes.
    if (!isMaximized() && height() < twips(2500) - a) {
        resize(width(), twips(2500));
        return;
    }
    // The list fills the panel from its own corner, leaving a 90-twip margin on the right and
    // above the strip. std::max keeps both sizes from going negative when the panel is smaller
    // than the margins.
    MList->resize(std::max(0, content->width() - MList->x() - twips(90)),
                  std::max(0, content->height() - twips(90) - MList->y() - a));
}

void MailLst::Tools_Resize()
{
    // Each line keeps its start point and y, and only its right end moves to the strip's new
    // width.
    const int w = Tools->width();
    for (int n : m_line1) {
        const QLine l = Tools->line(n);
        Tools->setLine(n, QLine(l.p1(), QPoint(w, l.y2())));
    }
    Tools->update();
}

void MailLst::MList_Click()
{
    Maildesk *main = desk();
    if (!main)
        return;
    const int i = MList->currentRow();
    // Next and Previous are updated before the index is set, so they follow the line even when
    // setting the index fails; a row of -1 means no line.
    main->followListLine(i, MList->count());
    try {
        main->MapiMess->setMsgIndex(i);
    } catch (const platform::Error &e) {
        Module1::ShowServiceError(QString(), e);
    }
}

// With no current line nothing happens. An unopened line is displayed and then marked -1. A marked
// line has its viewer looked up as a position in the runtime's list of loaded forms, and only
// positions from 1 to the list's size minus one are brought forward.
void MailLst::MList_DBLClick()
{
    const int i = MList->currentRow();
    if (i < 0)
        return;
    try {
        if (ItemData(i) != -1) {
            Module1::DisplayMessage(i, nullptr);
            setItemData(i, -1);
            return;
        }
        const int position = Module1::FindMessageViewer(i);
        const QList<forms::Form *> open = forms::runtime().loadedForms();
        if (position > 0 && position < open.size())
            Module1::ShowChildWindow(open.at(position)->widget());
    } catch (const platform::Error &e) {
        Module1::ShowServiceError(QString(), e);
    }
}

bool MailLst::MList_KeyPress(int keyAscii)
{
    // Keys other than 13 return false, so the filter lets them reach the list box.
    if (keyAscii != 13)
        return false;
    MList_DBLClick();
    return true;
}

void MailLst::MList_MouseDown(const QPoint &pos)
{
    // The press point is the origin that MList_MouseMove measures the drag distance from.
    DragStartX = pos.x();
    DragStartY = pos.y();
}

void MailLst::MList_MouseMove(Qt::MouseButtons buttons, const QPoint &pos)
{
    // Only the left button held alone starts a drag; it is not started when other buttons are also
    // held.
    if (buttons != Qt::LeftButton)
        return;
    // Only a move past the desktop's drag distance starts a drag, so a shaky click
    // or double-click is not taken for one.
    if ((pos - QPoint(DragStartX, DragStartY)).manhattanLength() < QApplication::startDragDistance())
        return;
    ++m_dragsStarted;
    auto *drag = new QDrag(MList);
    auto *data = new QMimeData;
    // The payload is empty: the targets only recognise the type, and they act on the current
    // message (Trash) or through Module1::PrintMessages. exec returns only after the drop ends.
    data->setData(QLatin1String(DropImage::kMimeType), QByteArray());
    drag->setMimeData(data);
    drag->setPixmap(QPixmap(QStringLiteral(":/images/mail/newmail.png")));
    drag->exec(Qt::MoveAction);
}

void MailLst::Trash_DragDrop()
{
    try {
        Module1::DeleteCurrentMessage();
    } catch (const platform::Error &e) {
        Module1::ShowServiceError(QString(), e);
    }
}

void MailLst::PrtImage_DragDrop()
{
    try {
        Module1::PrintMessages();
    } catch (const platform::Error &e) {
        Module1::ShowServiceError(QString(), e);
    }
}

// Both item-data accessors hand the line number straight to MessageListBox.
int MailLst::ItemData(int line) const { return MList->itemData(line); }

void MailLst::setItemData(int line, int value) { MList->setItemData(line, value); }

// The flag is stored for showsNewMailIcon, and the icon is copied from whichever hidden label
// matches.
void MailLst::showNewMailIcon(bool newMail)
{
    m_newMailIcon = newMail;
    setWindowIcon(QIcon((newMail ? NewMail : nonew)->pixmap()));
}

bool MailLst::eventFilter(QObject *watched, QEvent *event)
{
    // The frame watches its inner widget from construction on, before every child exists.
    if (!MList)
        return QMdiSubWindow::eventFilter(watched, event);
    if (watched == content && event->type() == QEvent::Resize) {
        layoutTools();
        Form_Resize();
    } else if (watched == MList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Return and Enter both count as key 13; the event is swallowed only when the key was
        // taken, and every other event goes on to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && MList_KeyPress(13))
            return true;
    } else if (watched == MList->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            MList_MouseDown(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseMove) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            MList_MouseMove(mouse->buttons(), mouse->position().toPoint());
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}
