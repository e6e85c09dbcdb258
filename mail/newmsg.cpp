/*
 * Builds the composer window: a grey toolbar panel of painted picture buttons, a grey header panel
 * with To, Cc and Subject boxes under it, and a body box filling the rest of the window. Every
 * toolbar command except Options also has a keyboard shortcut. An event filter keeps the panels
 * laid out on resize and lets the header labels' Alt access keys win over the main window's menus.
 * Attachments are kept in the window's own list, either picked with the Attach dialog or copied
 * from the shared messages control by adoptAttachments. Send copies that list, the header and the
 * body into a fresh compose buffer of that control before sending.
 */
#include "mail/newmsg.h"

#include "mail/autosizelabel.h"
#include "mail/linepanel.h"
#include "mail/maildesk.h"
#include "mail/mailoptfrm.h"
#include "mail/module1.h"
#include "platform/commondialog.h"
#include "platform/messaging.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

using forms::twips;
using forms::twipsPoint;
using platform::MapiMessages;

namespace {

const QColor kPanelGrey(0xC0, 0xC0, 0xC0);

Maildesk *desk() { return forms::runtime().get<Maildesk>(); }

enum class Picture { Send, CheckNames, Attach, Options, Address };

// The toolbar's pictures, drawn rather than shipped: a letter with an arrow, a name
// card with a tick, a paper clip, a page with a tick box, and an address book.
QIcon toolPicture(Picture kind)
{
    // Options is the only picture loaded from a resource; the others are painted on a transparent
    // 32x32 pixmap.
    if (kind == Picture::Options)
        return QIcon(QStringLiteral(":/images/mail/options.png"));
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.5));
    switch (kind) {
    case Picture::Send:
        p.setBrush(Qt::white);
        p.drawRect(3, 9, 20, 14);
        p.drawLine(3, 9, 13, 17);
        p.drawLine(23, 9, 13, 17);
        p.setBrush(QColor(0, 0x80, 0));
        p.drawPolygon(QPolygon({QPoint(20, 19), QPoint(30, 24), QPoint(20, 29)}));
        break;
    case Picture::CheckNames:
        p.setBrush(QColor(0xFF, 0xFF, 0xE0));
        p.drawRect(2, 6, 22, 16);
        p.drawLine(6, 11, 18, 11);
        p.drawLine(6, 16, 14, 16);
        p.setPen(QPen(QColor(0, 0x80, 0), 3));
        p.drawPolyline(QPolygon({QPoint(16, 22), QPoint(21, 28), QPoint(30, 14)}));
        break;
    case Picture::Attach: {
        QPainterPath clip;
        clip.moveTo(20, 8);
        clip.lineTo(20, 24);
        // The lower bend runs from the right leg at x=20 round the bottom to x=10, the left leg
        // climbs to y=6, and the smaller upper bend comes back over the top to x=18, where the
        // inner leg runs down.
        clip.arcTo(10, 20, 10, 10, 0, -180);
        clip.lineTo(10, 6);
        clip.arcTo(10, 2, 8, 8, 180, -180);
        clip.lineTo(18, 22);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(clip);
        break;
    }
    case Picture::Address:
        p.setBrush(QColor(0x80, 0, 0));
        p.drawRect(6, 3, 20, 26);
        p.setBrush(Qt::white);
        p.drawRect(10, 8, 12, 8);
        p.drawLine(4, 9, 8, 9);
        p.drawLine(4, 16, 8, 16);
        p.drawLine(4, 23, 8, 23);
        break;
    case Picture::Options: break;
    }
    return QIcon(pm);
}

QPushButton *toolButton(QWidget *parent, const char *name, int left, Picture picture, const QString &tip)
{
    // Sizes are in twips: top 120 and height 570 for every button; the first button, at left 120,
    // is 555 wide and the others are 615.
    auto *b = forms::placeControl<QPushButton>(parent, name, left, 120, left == 120 ? 555 : 615, 570);
    b->setIcon(toolPicture(picture));
    // The icon is 8 pixels smaller than the button in both directions, so it stays inside the
    // button's frame.
    b->setIconSize(QSize(b->height() - 8, b->height() - 8));
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    // The boxes keep the keyboard: each command also has a shortcut.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

AutoSizeLabel *autoLabel(QWidget *parent, const char *name, int left, int top, const QString &caption)
{
    auto *label = new AutoSizeLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->move(twipsPoint(left, top));
    // The grey panel shows through behind the caption.
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

QLineEdit *headerBox(QWidget *parent, const char *name, int top)
{
    auto *box = forms::placeControl<QLineEdit>(parent, name, 900, top, 4995, 285);
    QPalette p = box->palette();
    // The boxes get a white base whatever the style's palette is, so they stand out on the grey
    // panel.
    p.setColor(QPalette::Base, Qt::white);
    box->setPalette(p);
    return box;
}

QString sendFailure(const platform::Error &e)
{
    // The message gives only the error's number, not its description.
    return QStringLiteral("An error occurred during a send: ") + QLatin1Char(' ') + QString::number(e.Number());
}

QString addressBookFailure(const platform::Error &e)
{
    return QStringLiteral("Error: ") + e.Description() + QStringLiteral(" occurred trying to show the Address Book");
}

} // namespace

NewMsg::NewMsg() : QMdiSubWindow(nullptr), forms::Form(this)
{
    setObjectName(QStringLiteral("NewMsg"));
    setWindowTitle(QStringLiteral("New Message"));
    setWindowIcon(QIcon(QStringLiteral(":/images/mail/compose.png")));
    // The runtime deletes unloaded windows itself.
    setAttribute(Qt::WA_DeleteOnClose, false);

    content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    setWidget(content);

    Picture2 = new LinePanel(content);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setBackgroundColor(kPanelGrey);
    // The toolbar panel is 735 twips tall; the header panel is placed directly under it at 735.
    Picture2->setGeometry(0, 0, twips(7380), twips(735));
    Send = toolButton(Picture2, "Send", 120, Picture::Send, QStringLiteral("Send This Message"));
    ChkNames = toolButton(Picture2, "ChkNames", 660, Picture::CheckNames, QStringLiteral("Check Names"));
    Attach = toolButton(Picture2, "Attach", 1260, Picture::Attach, QStringLiteral("Attach a File"));
    CompOpt = toolButton(Picture2, "CompOpt", 1860, Picture::Options, QStringLiteral("Options"));
    CompAdd = toolButton(Picture2, "CompAdd", 2460, Picture::Address, QStringLiteral("Address"));
    // The handles are kept so the top edge can be stretched to the panel's width in
    // Picture2_Resize.
    m_line2 = Picture2->addLine(QLine(twipsPoint(0, 0), twipsPoint(0, 540)), Qt::white);
    m_topLine2 = Picture2->addLine(QLine(twipsPoint(0, 0), twipsPoint(7380, 0)), Qt::white);
    connect(Picture2, &LinePanel::resized, this, &NewMsg::Picture2_Resize);

    Picture1 = new LinePanel(content);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setBackgroundColor(kPanelGrey);
    Picture1->setGeometry(0, twips(735), twips(7380), twips(1170));
    Label3 = autoLabel(Picture1, "Label3", 120, 240, QStringLiteral("&To:"));
    Label4 = autoLabel(Picture1, "Label4", 120, 600, QStringLiteral("&Cc:"));
    Label5 = autoLabel(Picture1, "Label5", 120, 960, QStringLiteral("Subj&ect:"));
    txtTo = headerBox(Picture1, "txtTo", 180);
    txtcc = headerBox(Picture1, "txtcc", 540);
    txtsubject = headerBox(Picture1, "txtsubject", 900);
    Label3->setBuddy(txtTo);
    Label4->setBuddy(txtcc);
    Label5->setBuddy(txtsubject);
    // A black and a white line at the same height; Picture1_Resize stretches both, so the index
    // pair must stay together.
    m_topLine[0] = Picture1->addLine(QLine(twipsPoint(0, 120), twipsPoint(7320, 120)), Qt::black);
    m_topLine[1] = Picture1->addLine(QLine(twipsPoint(0, 120), twipsPoint(7320, 120)), Qt::white);
    m_leftLine = Picture1->addLine(QLine(twipsPoint(0, 0), twipsPoint(0, 1380)), Qt::white);
    connect(Picture1, &LinePanel::resized, this, &NewMsg::Picture1_Resize);

    // The body's height is replaced by Form_Resize, which fills the window from this top down.
    txtNoteText = forms::placeControl<QPlainTextEdit>(content, "txtNoteText", 0, 1950, 7395, 1215);
    txtNoteText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    setTabOrder(txtTo, txtcc);
    setTabOrder(txtcc, txtsubject);
    setTabOrder(txtsubject, txtNoteText);

    connect(Send, &QPushButton::clicked, this, &NewMsg::Send_Click);
    connect(ChkNames, &QPushButton::clicked, this, &NewMsg::ChkNames_Click);
    connect(Attach, &QPushButton::clicked, this, &NewMsg::Attach_Click);
    connect(CompOpt, &QPushButton::clicked, this, &NewMsg::CompOpt_Click);
    connect(CompAdd, &QPushButton::clicked, this, &NewMsg::CompAdd_Click);
    // The toolbar from the keyboard.
    const struct {
        QKeySequence keys;
        void (NewMsg::*handler)();
    } shortcuts[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Return), &NewMsg::Send_Click},
        {QKeySequence(Qt::CTRL | Qt::Key_K), &NewMsg::ChkNames_Click},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), &NewMsg::Attach_Click},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), &NewMsg::CompAdd_Click},
    };
    // WidgetWithChildrenShortcut fires only while the focus is inside this composer's content, so
    // several open composers do not compete for the same keys.
    for (const auto &s : shortcuts) {
        auto *sc = new QShortcut(s.keys, content);
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, s.handler);
    }

    // Resize events come from the content; the boxes are watched because they hold the focus when
    // an Alt key is typed.
    content->installEventFilter(this);
    for (QWidget *box : {static_cast<QWidget *>(txtTo), static_cast<QWidget *>(txtcc),
                         static_cast<QWidget *>(txtsubject), static_cast<QWidget *>(txtNoteText)})
        box->installEventFilter(this);

    Maildesk *main = desk();
    main->mdiArea->addSubWindow(this);
    resize(twips(7380), twips(3135));
    connect(main->mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
        // An unloaded window can still be activated in the area before it is deleted, so the
        // handler runs only while the window is loaded.
        if (w == this && forms::runtime().isLoaded(this))
            Form_Activate();
    });
}

void NewMsg::Form_Load()
{
    // The panels are placed first, so the line stretching and the body fill use the final widths.
    layoutPanels();
    Picture1_Resize();
    Picture2_Resize();
    Form_Resize();
}

void NewMsg::layoutPanels()
{
    // Both panels are aligned to the top, one under the other, as wide as the window.
    Picture2->setGeometry(0, 0, content->width(), Picture2->height());
    Picture1->setGeometry(0, Picture2->height(), content->width(), Picture1->height());
}

bool NewMsg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == content && event->type() == QEvent::Resize) {
        layoutPanels();
        Form_Resize();
    } else if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        // Inside the composer its own access keys win over the main window's menus
        // (Alt+E is also the Edit menu's).
        auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked out, so Alt must be the only real modifier.
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier) {
            QWidget *target = nullptr;
            for (QLabel *label : {static_cast<QLabel *>(Label3), static_cast<QLabel *>(Label4),
                                  static_cast<QLabel *>(Label5)})
                if (QKeySequence::mnemonic(label->text()) == QKeySequence(Qt::ALT | Qt::Key(key->key())))
                    target = label->buddy();
            if (target) {
                // Accepting the override makes the key arrive here as a KeyPress instead of
                // triggering the menu; the KeyPress then moves the focus. Returning true stops
                // both events.
                if (event->type() == QEvent::ShortcutOverride)
                    event->accept();
                else
                    target->setFocus(Qt::ShortcutFocusReason);
                return true;
            }
        }
    }
    return QMdiSubWindow::eventFilter(watched, event);
}

void NewMsg::Form_Resize()
{
    // A minimized window has no usable content height.
    if (isMinimized())
        return;
    // The body is stretched only when the content reaches below its top. For example, with a
    // 300-pixel content and the body at y=130, the body becomes 170 pixels tall.
    if (content->height() > txtNoteText->y())
        txtNoteText->setGeometry(txtNoteText->x(), txtNoteText->y(), content->width(),
                                 content->height() - txtNoteText->y());
}

void NewMsg::Picture2_Resize()
{
    // The line keeps its start and height; only its end moves to the panel's new width.
    const QLine l = Picture2->line(m_topLine2);
    Picture2->setLine(m_topLine2, QLine(l.p1(), QPoint(Picture2->width(), l.y2())));
    Picture2->update();
}

void NewMsg::Picture1_Resize()
{
    for (int i : m_topLine) {
        const QLine l = Picture1->line(i);
        Picture1->setLine(i, QLine(l.p1(), QPoint(Picture1->width(), l.y2())));
    }
    Picture1->update();
}

// The accessors return the lines' current pixel coordinates.
QLine NewMsg::Line2() const { return Picture2->line(m_line2); }
QLine NewMsg::TopLine2() const { return Picture2->line(m_topLine2); }
QLine NewMsg::TopLine(int index) const { return Picture1->line(m_topLine[index]); }
QLine NewMsg::LeftLine() const { return Picture1->line(m_leftLine); }

void NewMsg::Form_Activate()
{
    if (Maildesk *main = forms::runtime().loaded<Maildesk>()) {
        try {
            // Index -1 points the shared control back at its compose buffer, so later actions from
            // this window act on a new message rather than a listed one.
            main->MapiMess->setMsgIndex(-1);
        } catch (const platform::Error &) {
            // -1 always exists; nothing to report.
        }
    }
}

void NewMsg::adoptAttachments(int answeredIndex)
{
    MapiMessages &m = *desk()->MapiMess;
    // Adoption replaces the list, so calling it twice does not double the attachments.
    m_attachments.clear();
    const int n = m.AttachmentCount();
    for (int i = 0; i < n; ++i) {
        m.setAttachmentIndex(i);
        // Each attachment of the control's current message is copied: its name, path, position and
        // type.
        OwnAttachment a{m.AttachmentName(), m.AttachmentPathName(), m.AttachmentPosition(), m.AttachmentType()};
        m_attachments.append(a);
    }
    if (answeredIndex < 0)
        return;
    // Files a forward carries in memory: the answered message's own copies.
    struct BackToBuffer {
        MapiMessages &m;
        ~BackToBuffer()
        {
            try {
                m.setMsgIndex(-1);
            } catch (const platform::Error &) {
            }
        }
    } back{m};
    for (int i = 0; i < m_attachments.size(); ++i) {
        // Only entries that came without a path are looked up in the answered message.
        if (!m_attachments.at(i).path.isEmpty())
            continue;
        // The answered message is selected just long enough to read the path of its attachment at
        // the same index.
        m.setMsgIndex(answeredIndex);
        m.setAttachmentIndex(i);
        m_attachments[i].path = m.AttachmentPathName();
        m.setMsgIndex(-1);
    }
}

void NewMsg::sendOwnMessage()
{
    MapiMessages &m = *desk()->MapiMess;
    // One placeholder per attachment in front of the body, however often Send is
    // pressed: the box keeps what the user wrote.
    const QString note = QString(m_attachments.size(), u'*') + txtNoteText->toPlainText();
    // A fresh compose buffer: another composer may have filled the shared one.
    m.setAction(MapiMessages::Compose);
    m.setMsgSubject(txtsubject->text());
    m.setMsgNoteText(note);
    m.setMsgReceiptRequested(Module1::ReturnReceipt != 0);
    for (const OwnAttachment &a : std::as_const(m_attachments)) {
        // Using the current count as the index appends a new attachment slot after the ones
        // already set.
        m.setAttachmentIndex(m.AttachmentCount());
        m.setAttachmentName(a.name);
        m.setAttachmentPathName(a.path);
        m.setAttachmentPosition(a.position);
        m.setAttachmentType(a.type);
    }
    // The recipients are built after the subject, note and attachments are set; Send is the last
    // step.
    Module1::BuildRecipients(this, true);
    m.setAction(MapiMessages::Send);
}

void NewMsg::Send_Click()
{
    // The window may be gone by the time the send returns, so the guard is checked before it is
    // unloaded.
    QPointer<NewMsg> self(this);
    try {
        // The hourglass ends with the try block, so the cursor is restored before any message box
        // appears.
        forms::Hourglass busy;
        sendOwnMessage();
    } catch (const platform::Error &e) {
        // A cancel in the progress window was the user's own choice: nothing to say.
        if (e.Number() != messaging::errc::UserCancel)
            forms::MsgBox(sendFailure(e));
        return;
    }
    // The composer closes only after a successful send; on failure it stays with everything the
    // user entered.
    if (self && forms::runtime().isLoaded(self))
        forms::runtime().unload(self);
}

void NewMsg::ChkNames_Click()
{
    try {
        Module1::BuildRecipients(this, true);
    } catch (const platform::Error &e) {
        // The boxes keep what the user typed.
        Module1::ShowServiceError(QStringLiteral("Check Names: "), e);
        return;
    }
    // The boxes are refilled only after the names were resolved.
    Module1::FillRecipientBoxes(this);
}

void NewMsg::Attach_Click()
{
    platform::CommonDialog &dialog = *desk()->CMDialog1;
    // The caller's CancelError setting is saved and restored on both paths; while the dialog is
    // open, a cancel raises an error and ends the method here.
    const bool cancelError = dialog.CancelError;
    dialog.CancelError = true;
    dialog.DialogTitle = QStringLiteral("Attach");
    dialog.Filter = QStringLiteral("All Files(*.*)|*.*|Text Files(*.txt)|*.txt");
    dialog.FileName.clear();
    QPointer<NewMsg> self(this);
    try {
        dialog.ShowOpen();
    } catch (const platform::Error &) {
        dialog.CancelError = cancelError;
        return;
    }
    dialog.CancelError = cancelError;
    // An empty file name or a window closed during the dialog adds nothing.
    if (!self || dialog.FileName.isEmpty())
        return;
    OwnAttachment a;
    a.name = dialog.FileTitle;
    a.path = dialog.FileName;
    // The position is the list's size at the moment of adding, matching the placeholder star that
    // Send puts in front of the body.
    a.position = int(m_attachments.size());
    a.type = MapiMessages::DataFile;
    m_attachments.append(a);
}

void NewMsg::CompOpt_Click()
{
    // The page number is set before the options form opens modally.
    Module1::OptionsPage = 2;
    forms::runtime().show(forms::runtime().get<MailOptFrm>(), forms::ShowStyle::Modal);
}

void NewMsg::CompAdd_Click()
{
    QPointer<NewMsg> self(this);
    try {
        // The boxes' recipients go into the buffer first, so the address book starts from what the
        // user typed.
        Module1::BuildRecipients(this, false);
        desk()->MapiMess->setAction(MapiMessages::AddressBook);
    } catch (const platform::Error &e) {
        if (e.Number() != messaging::errc::UserCancel)
            forms::MsgBox(addressBookFailure(e));
        return;
    }
    if (self)
        Module1::FillRecipientBoxes(self);
}

void Maildesk::ShowAB_Click()
{
    try {
        MapiMess->setAction(MapiMessages::AddressBook);
    } catch (const platform::Error &e) {
        if (e.Number() != messaging::errc::UserCancel)
            forms::MsgBox(addressBookFailure(e));
        return;
    }
    // The boxes are refilled only when the current child window is a composer.
    if (auto *composer = qobject_cast<NewMsg *>(mdiArea->currentSubWindow()))
        Module1::FillRecipientBoxes(composer);
}
