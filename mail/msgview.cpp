/*
 * Builds the received-message viewer: an MDI child with a grey header panel of five read-only
 * fields inside four drawn lines, a read-only body box and an attachment strip hidden until a
 * message has attachments. The Module1 routines here fill and lay out viewers, and composers found
 * by child names, from the main window's MapiMess; DisplayMessage reads the service before
 * changing anything. A viewer's Tag holds its list row as text, and its message ID lets
 * RemapViewers find that row again after a rebuild. The row's ItemData is -1 while a viewer holds
 * it and 0 after unload.
 */
#include "mail/msgview.h"

#include "mail/linepanel.h"
#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/messagelistbox.h"
#include "mail/module1.h"
#include "mail/recipients.h"
#include "platform/messaging.h"

#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextEdit>

#include <algorithm>

using forms::twips;
using forms::twipsRect;

namespace {

// The grey of the header panel, of its fields' background and of the attachment strip, so the
// fields look part of the panel.
const QColor kPanelGrey(0xC0, 0xC0, 0xC0);
// The frame's top and left edges are drawn in this dark grey, its bottom and right edges in white.
const QColor kDarkGrey(0x80, 0x80, 0x80);

// May be null when the main window is not loaded; every caller here checks.
Maildesk *desk() { return forms::runtime().loaded<Maildesk>(); }

QLineEdit *headerField(QWidget *parent, const char *name, int top)
{
    auto *box = forms::placeControl<QLineEdit>(parent, name, 900, top, 4995, 225);
    // Frameless, read-only and grey: the values read as labels yet can still be selected and
    // copied.
    box->setFrame(false);
    box->setReadOnly(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Base, kPanelGrey);
    box->setPalette(p);
    return box;
}

AutoSizeLabel *autoLabel(QWidget *parent, const char *name, int left, int top, const QString &caption)
{
    auto *label = new AutoSizeLabel(caption, parent);
    // Named so that setLabelText can find it; only its position is set here.
    label->setObjectName(QLatin1String(name));
    label->move(forms::twipsPoint(left, top));
    return label;
}

// Writes a text box of a viewer or composer as plain text, whatever kind of box it is:
// a body converted from HTML may hold "<" and "&", which a rich-text box would take
// for markup.
void setBoxText(QWidget *window, const char *name, const QString &text)
{
    QWidget *box = window->findChild<QWidget *>(QLatin1String(name));
    // The box is found by object name anywhere below the window; a missing name or another kind of
    // widget is left untouched.
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        line->setText(text);
        // Back to the start, so a value wider than the field shows its beginning.
        line->setCursorPosition(0);
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(box)) {
        // QPlainTextEdit is not a QTextEdit, so each needs its own test.
        plain->setPlainText(text);
    } else if (auto *rich = qobject_cast<QTextEdit *>(box)) {
        rich->setPlainText(text);
    }
}

void setLabelText(QWidget *window, const char *name, const QString &text)
{
    QWidget *w = window->findChild<QWidget *>(QLatin1String(name));
    // An AutoSizeLabel is tried first and gets its own setText; any other QLabel gets QLabel's,
    // and any other widget nothing.
    if (auto *sized = qobject_cast<AutoSizeLabel *>(w))
        sized->setText(text);
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
}

// The window's inner area (ScaleWidth and ScaleHeight): a child window's own widget.
QWidget *innerOf(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window); sub && sub->widget())
        return sub->widget();
    // A window that is no subwindow, or has no widget set, is measured as it is.
    return window;
}

} // namespace

MsgView::MsgView() : QMdiSubWindow(nullptr), forms::Form(this)
{
    setObjectName(QStringLiteral("MsgView"));
    setWindowTitle(QStringLiteral("Received Message"));
    setWindowIcon(QIcon(QStringLiteral(":/images/mail/maildesk.png")));
    // The runtime deletes unloaded windows itself.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // Every control lives in this inner widget: its Resize, seen by the event filter, drives the
    // layout, and innerOf measures it.
    content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    setWidget(content);

    Picture1 = new LinePanel(content);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackgroundColor(kPanelGrey);
    Picture1->setGeometry(0, 0, twips(6195), twips(1755));
    Label1 = autoLabel(Picture1, "Label1", 120, 120, QStringLiteral("From:"));
    Label2 = autoLabel(Picture1, "Label2", 120, 420, QStringLiteral("Date:"));
    Label3 = autoLabel(Picture1, "Label3", 120, 720, QStringLiteral("To:"));
    Label4 = autoLabel(Picture1, "Label4", 120, 1020, QStringLiteral("Cc:"));
    Label5 = autoLabel(Picture1, "Label5", 120, 1320, QStringLiteral("Subject:"));
    txtFrom = headerField(Picture1, "txtFrom", 120);
    txtDate = headerField(Picture1, "txtDate", 420);
    txtTo = headerField(Picture1, "txtTo", 720);
    txtcc = headerField(Picture1, "txtcc", 1020);
    txtsubject = headerField(Picture1, "txtsubject", 1320);
    // The handles let Picture1_Resize stretch the top, bottom and right edges to the panel's
    // width; the left edge never moves.
    m_topLine = Picture1->addLine(QLine(forms::twipsPoint(60, 60), forms::twipsPoint(5940, 60)), kDarkGrey);
    m_leftLine = Picture1->addLine(QLine(forms::twipsPoint(60, 60), forms::twipsPoint(60, 1620)), kDarkGrey);
    m_bottomLine = Picture1->addLine(QLine(forms::twipsPoint(60, 1620), forms::twipsPoint(6000, 1620)), Qt::white);
    m_rightLine = Picture1->addLine(QLine(forms::twipsPoint(6000, 60), forms::twipsPoint(6000, 1620)), Qt::white);
    connect(Picture1, &LinePanel::resized, this, &MsgView::Picture1_Resize);

    txtNoteText = forms::placeControl<QPlainTextEdit>(content, "txtNoteText", 0, 1740, 6195, 1815);
    txtNoteText->setReadOnly(true);
    // Read-only, yet the keyboard still moves through and selects the text.
    txtNoteText->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // With the bar always shown, the text's wrapping width stays the same whatever the message's
    // length.
    txtNoteText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    AttachWin = new QWidget(content);
    AttachWin->setObjectName(QStringLiteral("AttachWin"));
    QPalette grey = AttachWin->palette();
    grey.setColor(QPalette::Window, kPanelGrey);
    AttachWin->setPalette(grey);
    // Without this, the palette's grey Window colour is not painted.
    AttachWin->setAutoFillBackground(true);
    AttachWin->setGeometry(0, 0, twips(6195), twips(825));
    // Hidden until ListAttachments finds an attachment; LayoutViewer gives a hidden strip's room
    // to the body.
    AttachWin->hide();
    Label6 = autoLabel(AttachWin, "Label6", 60, 60, QStringLiteral("Attachments:"));
    NumAtt = autoLabel(AttachWin, "NumAtt", 1200, 60, QString());
    // The design place assumes the small system font of old: never let the count
    // overlap a wider caption.
    NumAtt->move(std::max(NumAtt->x(), Label6->geometry().right() + twips(90)), NumAtt->y());
    aList = forms::placeControl<QListWidget>(AttachWin, "aList", 240, 300, 5835, 255);
    // The clicked item is dropped; aList_DblClick is called without it.
    connect(aList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *) { aList_DblClick(); });

    // The header fields and the body send typed keys to their KeyPress handlers, aList its Enter
    // key, and content its resizes.
    for (QWidget *box : {static_cast<QWidget *>(txtFrom), static_cast<QWidget *>(txtDate),
                         static_cast<QWidget *>(txtTo), static_cast<QWidget *>(txtcc),
                         static_cast<QWidget *>(txtsubject), static_cast<QWidget *>(txtNoteText)})
        box->installEventFilter(this);
    aList->installEventFilter(this);
    content->installEventFilter(this);
    // Tab runs down the header fields, then to the body, then to the attachment list.
    setTabOrder(txtFrom, txtDate);
    setTabOrder(txtDate, txtTo);
    setTabOrder(txtTo, txtcc);
    setTabOrder(txtcc, txtsubject);
    setTabOrder(txtsubject, txtNoteText);
    setTabOrder(txtNoteText, aList);

    Maildesk *main = forms::runtime().get<Maildesk>();
    // Making a viewer needs the main window: the viewer joins its MDI area at once.
    main->mdiArea->addSubWindow(this);
    resize(twips(6210), twips(4380));
    // Connected from construction, so the check keeps Form_Activate from running for a viewer not
    // yet loaded or already unloaded.
    connect(main->mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        if (w == this && forms::runtime().isLoaded(this))
            Form_Activate();
    });
}

void MsgView::Form_Load()
{
    // Order matters: the panels are placed from the content's size first, then their contents,
    // then the body, which LayoutViewer sizes from the strip's place.
    layoutPanels();
    Picture1_Resize();
    AttachWin_Resize();
    Form_Resize();
}

void MsgView::Form_Unload()
{
    bool ok = false;
    // A Tag that is not a number, or -1 for a message no longer listed, marks no line.
    const int index = Tag().toInt(&ok);
    MailLst *list = forms::runtime().loaded<MailLst>();
    if (ok && index >= 0 && list)
        list->setItemData(index, 0);
}

void MsgView::Form_Resize() { Module1::LayoutViewer(this); }

void MsgView::Form_Activate()
{
    MailLst *list = forms::runtime().loaded<MailLst>();
    Maildesk *main = desk();
    // An empty Tag means the viewer has no message yet: activating it changes nothing.
    if (!list || !main || Tag().isEmpty())
        return;
    bool ok = false;
    int index = Tag().toInt(&ok);
    // Example: Tag "7" with five lines in the list counts as no listed message.
    if (!ok || index >= list->MList->count())
        index = -1;
    if (index < 0) {
        // No listed message: the list loses its current line and nothing else changes.
        const QSignalBlocker quiet(list->MList);
        list->MList->setCurrentRow(-1);
        return;
    }
    if (list->MList->currentRow() == index)
        list->MList_Click(); // no change of line, so no signal: run it anyway
    else
        list->MList->setCurrentRow(index);
    // -1 in ItemData marks the line as held by a viewer; Form_Unload sets it back to 0.
    list->setItemData(index, -1);
    try {
        // The service's current message follows the active viewer; any failure but the user's
        // cancel is shown, and the list stays moved.
        main->MapiMess->setMsgIndex(index);
    } catch (const platform::Error &e) {
        Module1::ShowServiceError(QString(), e);
    }
}

void MsgView::Picture1_Resize()
{
    const int w = Picture1->width();
    // The frame's right edge sits twips(90) in from the panel's edge.
    const int right = w - twips(90);
    const QLine top = Picture1->line(m_topLine);
    Picture1->setLine(m_topLine, QLine(top.p1(), QPoint(right, top.y2())));
    const QLine bottom = Picture1->line(m_bottomLine);
    Picture1->setLine(m_bottomLine, QLine(bottom.p1(), QPoint(right, bottom.y2())));
    const QLine side = Picture1->line(m_rightLine);
    Picture1->setLine(m_rightLine, QLine(right, side.y1(), right, side.y2()));
    // All five fields start at the same x, so txtTo stands for each; they end twips(120) short of
    // the panel's edge, never narrower than 0. Example: panel 400 px, field x 60, margin 8 gives
    // 332.
    const int fieldWidth = std::max(0, w - twips(120) - txtTo->x());
    for (QLineEdit *box : {txtFrom, txtDate, txtTo, txtcc, txtsubject})
        box->resize(fieldWidth, box->height());
    // Repaints the moved lines.
    Picture1->update();
}

void MsgView::AttachWin_Resize()
{
    // The list keeps its left place and ends twips(315) short of the strip's right edge, never
    // narrower than 0.
    aList->resize(std::max(0, AttachWin->width() - aList->x() - twips(315)), aList->height());
}

QLine MsgView::TopLine() const { return Picture1->line(m_topLine); }
QLine MsgView::LeftLine() const { return Picture1->line(m_leftLine); }
QLine MsgView::BottomLine() const { return Picture1->line(m_bottomLine); }
QLine MsgView::RightLine() const { return Picture1->line(m_rightLine); }

void MsgView::layoutPanels()
{
    // Picture1 is aligned to the top and AttachWin to the bottom, each as wide as the window.
    Picture1->setGeometry(0, 0, content->width(), Picture1->height());
    // Placed at the bottom even while hidden, so showing it needs no move.
    AttachWin->setGeometry(0, content->height() - AttachWin->height(), content->width(), AttachWin->height());
    AttachWin_Resize();
}

bool MsgView::eventFilter(QObject *watched, QEvent *event)
{
    // Events that come before the constructor has made aList go straight to the base class, so no
    // layout runs on half-built panels.
    if (!aList)
        return QMdiSubWindow::eventFilter(watched, event);
    if (watched == content && event->type() == QEvent::Resize) {
        layoutPanels();
        // Not consumed: the event still reaches the base filter at the end.
        Form_Resize();
    } else if (watched == aList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter opens the selected attachment, as a double-click does.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            aList_DblClick();
            // Consumed, so the list does not act on the key as well.
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Only typed characters reach KeyPress; moving, selecting and copying stay.
        if (!text.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            && (text.at(0).isPrint() || text.at(0) == u'\r' || text.at(0) == u'\b')) {
            // A handler may change keyAscii, and 0 cancels the key. Tab, Delete and the arrows
            // never reach the handlers: their text is empty or not printable.
            int keyAscii = text.at(0).unicode();
            if (watched == txtFrom)
                txtFrom_KeyPress(keyAscii);
            else if (watched == txtDate)
                txtDate_KeyPress(keyAscii);
            else if (watched == txtTo)
                txtTo_KeyPress(keyAscii);
            else if (watched == txtcc)
                txtcc_KeyPress(keyAscii);
            else if (watched == txtsubject)
                txtsubject_KeyPress(keyAscii);
            else if (watched == txtNoteText)
                txtNoteText_KeyPress(keyAscii);
            // A cancelled key is eaten here and never reaches the box; any other value lets the
            // key through as typed.
            if (keyAscii == 0)
                return true;
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

namespace Module1 {

bool IsViewer(const QWidget *window) { return qobject_cast<const MsgView *>(window) != nullptr; }

void ShowChildWindow(QWidget *window)
{
    // Only forms can be shown through the runtime; any other widget is ignored.
    auto *form = dynamic_cast<forms::Form *>(window);
    if (!form)
        return;
    forms::runtime().show(form);
    // Inside the main window "to the front" means the area's active child: raising the
    // widget would leave another child active, and the current message follows the
    // active viewer.
    auto *sub = qobject_cast<QMdiSubWindow *>(window);
    if (Maildesk *main = desk(); main && sub && sub->mdiArea() == main->mdiArea) {
        // A minimised child is restored before it is made active.
        if (sub->isMinimized())
            sub->showNormal();
        main->mdiArea->setActiveSubWindow(sub);
    }
}

void LayoutViewer(QWidget *window)
{
    // A minimised window keeps its layout; a window without a strip and body named as in MsgView
    // is left alone.
    if (!window || window->isMinimized())
        return;
    QWidget *strip = window->findChild<QWidget *>(QStringLiteral("AttachWin"));
    QWidget *body = window->findChild<QWidget *>(QStringLiteral("txtNoteText"));
    if (!strip || !body)
        return;
    const bool stripShown = !strip->isHidden();
    // The strip counts toward the minimum only while shown: with the strip at twips(825), a viewer
    // without attachments may shrink to twips(3700) - twips(825).
    const int minimum = stripShown ? twips(3700) : twips(3700) - strip->height();
    // A maximised window is never grown.
    if (!window->isMaximized() && window->height() < minimum) {
        window->resize(window->width(), minimum); // the resize that follows lays out again
        return;
    }
    QWidget *inner = innerOf(window);
    // The body takes the inner width and the height down to the strip, or to the bottom; when the
    // inner area is no taller than the body's top, the body is left as it is.
    if (inner->height() > body->y()) {
        // In a small main window a maximised viewer may have less room than the strip
        // takes: the body then shrinks to nothing rather than below it.
        const int height = inner->height() - body->y() - (stripShown ? strip->height() : 0);
        body->resize(inner->width(), std::max(0, height));
    }
}

QString AttachmentDescription(int type)
{
    switch (type) {
    // Any other type, a negative one included, reads as unknown.
    case 0: return QStringLiteral(" (Data File)");
    case 1: return QStringLiteral(" (Embedded OLE Object)");
    case 2: return QStringLiteral(" (Static OLE Object)");
    default: return QStringLiteral(" (Unknown attachment type)");
    }
}

void ListAttachments(QWidget *window)
{
    Maildesk *main = forms::runtime().get<Maildesk>();
    platform::MapiMessages &m = *main->MapiMess;
    auto *list = window->findChild<QListWidget *>(QStringLiteral("aList"));
    QWidget *strip = window->findChild<QWidget *>(QStringLiteral("AttachWin"));
    if (!list || !strip)
        return;
    list->clear();
    const int n = m.AttachmentCount();
    if (n != 0) {
        // With no attachments the count keeps its old text; the strip that holds it is hidden
        // instead.
        setLabelText(window, "NumAtt", QString::number(n) + QStringLiteral(" Files"));
        for (int i = 0; i < n; ++i) {
            // This moves the service's attachment cursor, which is left on the last attachment.
            m.setAttachmentIndex(i);
            list->addItem(m.AttachmentName() + AttachmentDescription(m.AttachmentType()));
        }
    }
    const bool wanted = n != 0;
    // Only a change of visibility redoes the layout: a hidden strip and two attachments show the
    // strip and shrink the body by its height.
    if (strip->isHidden() == wanted) {
        strip->setVisible(wanted);
        LayoutViewer(window);
    }
    window->update();
}

void DisplayMessage(int index, QWidget *window)
{
    Maildesk *main = forms::runtime().get<Maildesk>();
    platform::MapiMessages &m = *main->MapiMess;
    // Set only when this call makes the viewer, so the failure path removes only such a window.
    QPointer<MsgView> created;
    if (!window) {
        created = new MsgView;
        forms::runtime().load(created);
        window = created;
    }
    // Notes when the window goes away while the service runs.
    QPointer<QWidget> target = window;
    auto *form = dynamic_cast<forms::Form *>(window);
    const bool viewer = IsViewer(window);
    try {
        if (viewer) {
            m.setMsgIndex(index);
            // The ID is read before any other call can move the service's current message.
            const QString id = m.MsgID();
            if (created) {
                // A new viewer appears at once with the header; the body and the
                // attachments follow when the service has them, behind its progress
                // window. The header comes from the envelope and needs no server.
                setBoxText(window, "txtFrom", m.MsgOrigDisplayName());
                setBoxText(window, "txtDate", FormatMessageDate(m.MsgDateReceived(), 0));
                setBoxText(window, "txtsubject", m.MsgSubject());
                window->setWindowTitle(m.MsgSubject());
                form->setTag(QString::number(index));
                FillRecipientBoxes(window);
                ShowChildWindow(window);
                // Showing the window activates it and runs other windows' code, which may move the
                // service's message; it is set back before the body is read.
                m.setMsgIndex(index);
            }
            // Fetch what may need the server before anything changes, so a failure
            // leaves the list and a reused viewer as they were.
            m.AttachmentCount();
            const QString note = m.MsgNoteText();
            // The window went while the service worked: nothing more is written and nothing is
            // reported.
            if (!target)
                return;
            // Other code may have moved the service's message while the fetch ran.
            m.setMsgIndex(index);

            // The unread mark goes in the list only: the service's read flag is not written.
            MailLst *list = forms::runtime().loaded<MailLst>();
            if (list && index >= 0 && index < list->MList->count()) {
                const QString text = list->MList->text(index);
                if (text.startsWith(QLatin1Char('*'))) {
                    // The mark is replaced by a space, so the line keeps its width and columns.
                    list->MList->setText(index, QLatin1Char(' ') + text.mid(1));
                    --UnreadCount;
                    if (UnreadCount == 0) {
                        main->UnreadLbl->setText(QString());
                        list->showNewMailIcon(false);
                    } else {
                        main->UnreadLbl->setText(QString::number(UnreadCount) + QStringLiteral(" Unread"));
                    }
                }
            }
            setBoxText(window, "txtDate", FormatMessageDate(m.MsgDateReceived(), 0));
            setBoxText(window, "txtFrom", m.MsgOrigDisplayName());
            if (list)
                list->setItemData(index, -1);
            ListAttachments(window);
            setBoxText(window, "txtNoteText", note);
            // The ID lets RemapViewers find this message's line after the list is rebuilt.
            static_cast<MsgView *>(window)->setMessageId(id);
        } else {
            // A composer takes the text of whatever message the service has current; only a viewer
            // sets the index.
            setBoxText(window, "txtNoteText", m.MsgNoteText());
        }
        setBoxText(window, "txtsubject", m.MsgSubject());
        window->setWindowTitle(m.MsgSubject());
        // Both kinds of window keep the row in Tag; Form_Activate and Form_Unload read it back.
        if (form)
            form->setTag(QString::number(index));
        FillRecipientBoxes(window);
        window->update();
        ShowChildWindow(window);
    } catch (...) {
        // A viewer made for this message goes again; the caller reports the failure.
        if (created && forms::runtime().isLoaded(created))
            forms::runtime().unload(created);
        // Rethrown unchanged, so the caller can tell the user's cancel from a failure.
        throw;
    }
}

void RemapViewers()
{
    Maildesk *main = desk();
    MailLst *list = forms::runtime().loaded<MailLst>();
    if (!main || !list)
        return;
    QList<MsgView *> viewers;
    for (forms::Form *f : forms::runtime().loadedForms())
        if (auto *v = dynamic_cast<MsgView *>(f); v && !v->messageId().isEmpty())
            viewers.append(v);
    // With no such viewer the service is not walked at all.
    if (viewers.isEmpty())
        return;
    platform::MapiMessages &m = *main->MapiMess;
    const int current = m.MsgIndex();
    QHash<QString, int> indexOf;
    const int count = m.MsgCount();
    // One pass over every message maps each ID to its new index; a repeated ID keeps its last
    // index.
    for (int i = 0; i < count; ++i) {
        m.setMsgIndex(i);
        indexOf.insert(m.MsgID(), i);
    }
    // The walk moved the service's message; it goes back, or to the last message if the inbox
    // shrank: current 9 with 5 messages gives 4, and an empty inbox gives -1.
    m.setMsgIndex(std::min(current, count - 1));
    for (MsgView *v : viewers) {
        const int index = indexOf.value(v->messageId(), -1);
        // Tag becomes -1 when the ID is no longer in the inbox.
        v->setTag(QString::number(index));
        if (index >= 0) {
            list->setItemData(index, -1);
        } else {
            // Another client removed it: say so, and let Delete here remove nothing.
            v->setMessageId(QString());
            v->setWindowTitle(v->windowTitle() + QStringLiteral(" (no longer in the Inbox)"));
        }
    }
}

} // namespace Module1
