/*
 * Shows a fixed-size options dialog with two pages: general settings (session flags, user name,
 * password) and message settings (return receipt). Form_Load copies the main window's MapiSession
 * settings and the Module1 flags into the controls, then brings forward the page that
 * Module1::OptionsPage names. OK writes both pages back and unloads the dialog; Cancel only
 * unloads it.
 */
#include "mail/mailoptfrm.h"

#include "mail/maildesk.h"
#include "mail/module1.h"
#include "platform/messaging.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdlib>

using forms::twips;

MailOptFrm::MailOptFrm()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), forms::Form(this)
{
    setObjectName(QStringLiteral("MailOptFrm"));
    setWindowTitle(QStringLiteral("Mail Options"));
    setWindowIcon(QIcon(QStringLiteral(":/images/mail/options.png")));
    setSizeGripEnabled(false);
    // The position and size are given in twips and converted; ShowOptionsPage later replaces this
    // fixed size to fit the chosen page.
    move(forms::twipsPoint(3060, 6060));
    setFixedSize(forms::twipsSize(7500, 3195));

    const QFont small(QStringLiteral("Arial"), 8);

    using forms::placeControl;
    // Made in design order, which is also the tab order.
    GeneralOption = placeControl<QFrame>(this, "GeneralOption", 0, 0, 3675, 2535);
    SendMapiDLG = placeControl<QCheckBox>(GeneralOption, "SendMapiDLG", 120, 60, 2835, 315,
                                          QStringLiteral("&Send with MAPI Dialogs"));
    DownLoad = placeControl<QCheckBox>(GeneralOption, "DownLoad", 120, 480, 3315, 255, QStringLiteral("&Download Mail"));
    NewSess = placeControl<QCheckBox>(GeneralOption, "NewSess", 120, 840, 3195, 255, QStringLiteral("&New Session"));
    LogonUI = placeControl<QCheckBox>(GeneralOption, "LogonUI", 120, 1200, 3135, 315, QStringLiteral("&Logon UI"));
    // Labels size themselves to their captions: only their design corner counts.
    Label1 = placeControl<QLabel>(GeneralOption, "Label1", 480, 1740, 0, 0, QStringLiteral("&User Name:"));
    UserName = placeControl<QLineEdit>(GeneralOption, "UserName", 1380, 1725, 2115, 255);
    Label1->setBuddy(UserName);
    Label2 = placeControl<QLabel>(GeneralOption, "Label2", 480, 2160, 0, 0, QStringLiteral("&Password:"));
    MailPassWord = placeControl<QLineEdit>(GeneralOption, "MailPassWord", 1380, 2145, 2115, 255);
    MailPassWord->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(MailPassWord);
    Image1 = placeControl<QLabel>(GeneralOption, "Image1", 3120, 0, 480, 480);
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/mail/options.png")));

    MessageOption = placeControl<QFrame>(this, "MessageOption", 3720, 0, 3735, 555);
    retRecip = placeControl<QCheckBox>(MessageOption, "retRecip", 840, 120, 1815, 375, QStringLiteral("&Return Receipt"));

    OkBt = placeControl<QPushButton>(this, "OkBt", 720, 2640, 1035, 375, QStringLiteral("OK"));
    // OK takes Enter, and Cancel never becomes the default when it has focus.
    OkBt->setDefault(true);
    CancelBt = placeControl<QPushButton>(this, "CancelBt", 1980, 2640, 1035, 375, QStringLiteral("Cancel"));
    CancelBt->setAutoDefault(false);

    // The two pages start hidden and disabled; ShowOptionsPage brings one forward.
    for (QFrame *page : {GeneralOption, MessageOption}) {
        page->setFrameShape(QFrame::NoFrame);
        page->hide();
        page->setEnabled(false);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{SendMapiDLG, DownLoad, NewSess, LogonUI, Label1, UserName,
                                                       Label2, MailPassWord, retRecip})
        w->setFont(small);
    // The labels are resized after getting the small font, so they fit their captions at 8 points.
    Label1->adjustSize();
    Label2->adjustSize();

    connect(OkBt, &QPushButton::clicked, this, &MailOptFrm::OkBt_Click);
    connect(CancelBt, &QPushButton::clicked, this, &MailOptFrm::CancelBt_Click);
}

void MailOptFrm::Form_Load()
{
    // get loads the main window first when it is needed; the session belongs to the main window
    // and is read here without copying.
    const platform::MapiSession &session = *forms::runtime().get<Maildesk>()->MapiSess;
    UserName->setText(session.UserName());
    MailPassWord->setText(session.Password());
    DownLoad->setChecked(session.DownloadMail());
    LogonUI->setChecked(session.LogonUI());
    NewSess->setChecked(session.NewSession());
    // -1 and 1 both check the box.
    SendMapiDLG->setChecked(std::abs(Module1::SendWithDialogs) != 0);
    retRecip->setChecked(std::abs(Module1::ReturnReceipt) != 0);

    // Any value other than 1 or 2 leaves both pages hidden and the dialog at its constructor size.
    if (Module1::OptionsPage == 2)
        ShowOptionsPage(MessageOption);
    else if (Module1::OptionsPage == 1)
        ShowOptionsPage(GeneralOption);
}

// The page moves to the corner, the buttons go 120 twips below it, and the dialog wraps around
// them. For the general page (3675 by 2535), the buttons sit at 2655 and the dialog is 3795 wide
// and 2655+375+495 = 3525 tall, in twips before conversion.
void MailOptFrm::ShowOptionsPage(QFrame *page)
{
    page->move(0, 0);
    page->show();
    page->setEnabled(true);
    const int top = page->height() + twips(120);
    OkBt->move(OkBt->x(), top);
    CancelBt->move(CancelBt->x(), top);
    setFixedSize(page->width() + twips(120), OkBt->y() + OkBt->height() + twips(495));
}

void MailOptFrm::OkBt_Click()
{
    // Both pages are written back, whichever was shown: the hidden page's controls
    // still hold what the load put into them.
    platform::MapiSession &session = *forms::runtime().get<Maildesk>()->MapiSess;
    try {
        // A failing setter skips the setters after it, but the two flags below are still saved and
        // the dialog still unloads.
        session.setUserName(UserName->text());
        session.setPassword(MailPassWord->text());
        // A partially checked box counts as on, just like a checked one.
        session.setDownloadMail(DownLoad->checkState() != Qt::Unchecked);
        session.setLogonUI(LogonUI->checkState() != Qt::Unchecked);
        session.setNewSession(NewSess->checkState() != Qt::Unchecked);
    } catch (const platform::Error &e) {
        Module1::ShowServiceError(QString(), e);
    }
    // The flags are saved as 1 or 0, while Form_Load also accepts -1 as checked.
    Module1::SendWithDialogs = SendMapiDLG->isChecked() ? 1 : 0;
    Module1::ReturnReceipt = retRecip->isChecked() ? 1 : 0;
    forms::runtime().unload(this);
}

void MailOptFrm::CancelBt_Click() { forms::runtime().unload(this); }
