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
using forms::twipsRect;

MailOptFrm::MailOptFrm()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), forms::Form(this)
{
    setObjectName(QStringLiteral("MailOptFrm"));
    setWindowTitle(QStringLiteral("Mail Options"));
    setWindowIcon(QIcon(QStringLiteral(":/images/mail/options.png")));
    setSizeGripEnabled(false);
    move(forms::twipsPoint(3060, 6060));
    setFixedSize(forms::twipsSize(7500, 3195));

    const QFont small(QStringLiteral("Arial"), 8);

    auto page = [this](const char *name, QRect place) {
        auto *f = new QFrame(this);
        f->setObjectName(QLatin1String(name));
        f->setFrameShape(QFrame::NoFrame);
        f->setGeometry(place);
        f->hide();
        f->setEnabled(false);
        return f;
    };
    auto check = [&small](QWidget *parent, const char *name, const QString &caption, QRect place) {
        auto *c = new QCheckBox(caption, parent);
        c->setObjectName(QLatin1String(name));
        c->setFont(small);
        c->setGeometry(place);
        return c;
    };

    GeneralOption = page("GeneralOption", twipsRect(0, 0, 3675, 2535));
    SendMapiDLG = check(GeneralOption, "SendMapiDLG", QStringLiteral("&Send with MAPI Dialogs"),
                        twipsRect(120, 60, 2835, 315));
    DownLoad = check(GeneralOption, "DownLoad", QStringLiteral("&Download Mail"), twipsRect(120, 480, 3315, 255));
    NewSess = check(GeneralOption, "NewSess", QStringLiteral("&New Session"), twipsRect(120, 840, 3195, 255));
    LogonUI = check(GeneralOption, "LogonUI", QStringLiteral("&Logon UI"), twipsRect(120, 1200, 3135, 315));

    Label1 = new QLabel(QStringLiteral("&User Name:"), GeneralOption);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(small);
    Label1->move(forms::twipsPoint(480, 1740));
    Label1->adjustSize();
    UserName = new QLineEdit(GeneralOption);
    UserName->setObjectName(QStringLiteral("UserName"));
    UserName->setFont(small);
    UserName->setGeometry(twipsRect(1380, 1725, 2115, 255));
    Label1->setBuddy(UserName);

    Label2 = new QLabel(QStringLiteral("&Password:"), GeneralOption);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(small);
    Label2->move(forms::twipsPoint(480, 2160));
    Label2->adjustSize();
    MailPassWord = new QLineEdit(GeneralOption);
    MailPassWord->setObjectName(QStringLiteral("MailPassWord"));
    MailPassWord->setFont(small);
    MailPassWord->setGeometry(twipsRect(1380, 2145, 2115, 255));
    MailPassWord->setEchoMode(QLineEdit::Password);
    Label2->setBuddy(MailPassWord);

    Image1 = new QLabel(GeneralOption);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twipsRect(3120, 0, 480, 480));
    Image1->setPixmap(QPixmap(QStringLiteral(":/images/mail/options.png")));

    MessageOption = page("MessageOption", twipsRect(3720, 0, 3735, 555));
    retRecip = check(MessageOption, "retRecip", QStringLiteral("&Return Receipt"), twipsRect(840, 120, 1815, 375));

    OkBt = new QPushButton(QStringLiteral("OK"), this);
    OkBt->setObjectName(QStringLiteral("OkBt"));
    OkBt->setGeometry(twipsRect(720, 2640, 1035, 375));
    OkBt->setDefault(true);
    CancelBt = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBt->setObjectName(QStringLiteral("CancelBt"));
    CancelBt->setGeometry(twipsRect(1980, 2640, 1035, 375));
    CancelBt->setAutoDefault(false);

    connect(OkBt, &QPushButton::clicked, this, &MailOptFrm::OkBt_Click);
    connect(CancelBt, &QPushButton::clicked, this, &MailOptFrm::CancelBt_Click);
}

void MailOptFrm::Form_Load()
{
    const platform::MapiSession &session = *forms::runtime().get<Maildesk>()->MapiSess;
    UserName->setText(session.UserName());
    MailPassWord->setText(session.Password());
    DownLoad->setChecked(session.DownloadMail());
    LogonUI->setChecked(session.LogonUI());
    NewSess->setChecked(session.NewSession());
    // -1 and 1 both check the box.
    SendMapiDLG->setChecked(std::abs(Module1::SendWithDialogs) != 0);
    retRecip->setChecked(std::abs(Module1::ReturnReceipt) != 0);

    if (Module1::OptionsPage == 2)
        ShowOptionsPage(MessageOption);
    else if (Module1::OptionsPage == 1)
        ShowOptionsPage(GeneralOption);
}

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
        session.setUserName(UserName->text());
        session.setPassword(MailPassWord->text());
        session.setDownloadMail(DownLoad->checkState() != Qt::Unchecked);
        session.setLogonUI(LogonUI->checkState() != Qt::Unchecked);
        session.setNewSession(NewSess->checkState() != Qt::Unchecked);
    } catch (const platform::Error &e) {
        Module1::ShowServiceError(QString(), e);
    }
    Module1::SendWithDialogs = SendMapiDLG->isChecked() ? 1 : 0;
    Module1::ReturnReceipt = retRecip->isChecked() ? 1 : 0;
    forms::runtime().unload(this);
}

void MailOptFrm::CancelBt_Click() { forms::runtime().unload(this); }
