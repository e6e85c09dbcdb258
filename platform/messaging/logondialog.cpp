#include "platform/messaging/logondialog.h"

#include "platform/forms.h"
#include "platform/messaging/dialogparts.h"
#include "platform/messaging/profiles.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace messaging {

namespace {

QComboBox *securityBox(const char *name, Security value, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItem(QStringLiteral("TLS"), int(Security::Tls));
    box->addItem(QStringLiteral("STARTTLS"), int(Security::StartTls));
    box->addItem(QStringLiteral("None"), int(Security::None));
    box->setCurrentIndex(box->findData(int(value)));
    return box;
}
} // namespace

LogonDialog::LogonDialog(const QString &profileName, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("messagingLogon"));
    setWindowTitle(QStringLiteral("Cindervale Messaging Logon"));
    m_profiles = new QComboBox(this);
    m_profiles->setObjectName(QStringLiteral("profileBox"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("passwordEdit"));
    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    auto *profileLabel = new QLabel(QStringLiteral("&Profile:"), this);
    profileLabel->setBuddy(m_profiles);
    m_passwordLabel = new QLabel(QStringLiteral("Pass&word:"), this);
    m_passwordLabel->setBuddy(m_password);
    form->addRow(profileLabel, m_profiles);
    form->addRow(m_passwordLabel, m_password);

    auto *newButton = namedButton(QStringLiteral("&New Profile..."), "newProfileButton", this);
    auto *editButton = namedButton(QStringLiteral("&Edit Profile..."), "editProfileButton", this);
    auto *ok = namedButton(QStringLiteral("OK"), "okButton", this);
    auto *cancel = namedButton(QStringLiteral("Cancel"), "cancelButton", this);
    ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(newButton);
    buttons->addWidget(editButton);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &LogonDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &LogonDialog::reject);
    connect(newButton, &QPushButton::clicked, this, [this] { editProfile(true); });
    connect(editButton, &QPushButton::clicked, this, [this] { editProfile(false); });
    connect(m_profiles, &QComboBox::currentIndexChanged, this, &LogonDialog::updateFields);
    reload(profileName);
}

void LogonDialog::reload(const QString &select)
{
    ProfileStore store;
    m_list = store.profiles();
    const QString wanted = select.isEmpty() ? store.defaultProfileName() : select;
    m_profiles->blockSignals(true);
    m_profiles->clear();
    for (const Profile &p : m_list)
        m_profiles->addItem(p.name);
    const int i = m_profiles->findText(wanted, Qt::MatchFixedString);
    m_profiles->setCurrentIndex(i < 0 ? 0 : i);
    m_profiles->blockSignals(false);
    updateFields();
}

void LogonDialog::updateFields()
{
    const bool needs = profile().needsPassword();
    m_password->setEnabled(needs);
    m_passwordLabel->setEnabled(needs);
    if (needs)
        m_password->setFocus();
}

Profile LogonDialog::profile() const
{
    const int i = m_profiles->currentIndex();
    return i >= 0 && i < m_list.size() ? m_list.at(i) : Profile();
}

QString LogonDialog::password() const { return m_password->text(); }

void LogonDialog::accept()
{
    if (profile().name.isEmpty())
        return;
    QDialog::accept();
}

void LogonDialog::editProfile(bool isNew)
{
    Profile start = isNew ? Profile() : profile();
    if (isNew)
        start.imap.port = 993;
    ProfileDialog dialog(start, this);
    while (dialog.exec() == QDialog::Accepted) {
        const Profile edited = dialog.profile();
        auto saved = ProfileStore().save(edited, isNew ? QString() : start.name);
        if (saved) {
            reload(edited.name);
            return;
        }
        forms::MsgBox(saved.error().text);
    }
}

std::optional<LogonDialog::Choice> LogonDialog::ask(const QString &profileName, QWidget *parent)
{
    LogonDialog dialog(profileName, parent);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return Choice{dialog.profile(), dialog.password()};
}

ProfileDialog::ProfileDialog(const Profile &p, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("messagingProfile"));
    setWindowTitle(p.name.isEmpty() ? QStringLiteral("New Profile") : QStringLiteral("Edit Profile"));
    auto line = [this](const char *name, const QString &value) {
        auto *e = new QLineEdit(value, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto port = [this](const char *name, int value) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 65535);
        s->setValue(value);
        return s;
    };
    m_name = line("nameEdit", p.name);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kindBox"));
    m_kind->addItem(QStringLiteral("Local message store"), int(Profile::Kind::Local));
    m_kind->addItem(QStringLiteral("IMAP account"), int(Profile::Kind::Imap));
    m_kind->setCurrentIndex(p.kind == Profile::Kind::Imap ? 1 : 0);
    m_displayName = line("displayNameEdit", p.displayName);
    m_address = line("addressEdit", p.address);
    m_user = line("userEdit", p.user);
    m_imapHost = line("imapHostEdit", p.imap.host);
    m_imapPort = port("imapPortSpin", p.imap.port);
    m_imapSecurity = securityBox("imapSecurityBox", p.imap.security, this);
    m_smtpHost = line("smtpHostEdit", p.smtp.host);
    m_smtpPort = port("smtpPortSpin", p.smtp.port);
    m_smtpSecurity = securityBox("smtpSecurityBox", p.smtp.security, this);
    m_caFile = line("caFileEdit", p.caFile);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Profile &name:"), m_name);
    form->addRow(QStringLiteral("&Kind:"), m_kind);
    form->addRow(QStringLiteral("&Your name:"), m_displayName);
    form->addRow(QStringLiteral("&Address:"), m_address);
    form->addRow(QStringLiteral("&User name:"), m_user);
    m_imapBox = new QWidget(this);
    auto *imapRow = new QHBoxLayout(m_imapBox);
    imapRow->setContentsMargins(0, 0, 0, 0);
    imapRow->addWidget(m_imapHost, 1);
    imapRow->addWidget(m_imapPort);
    imapRow->addWidget(m_imapSecurity);
    form->addRow(QStringLiteral("&IMAP server:"), m_imapBox);
    auto *smtpRow = new QHBoxLayout;
    smtpRow->addWidget(m_smtpHost, 1);
    smtpRow->addWidget(m_smtpPort);
    smtpRow->addWidget(m_smtpSecurity);
    form->addRow(QStringLiteral("&SMTP server:"), smtpRow);
    form->addRow(QStringLiteral("&CA file (optional):"), m_caFile);

    auto *ok = namedButton(QStringLiteral("OK"), "okButton", this);
    auto *cancel = namedButton(QStringLiteral("Cancel"), "cancelButton", this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okCancelRow(ok, cancel));
    connect(ok, &QPushButton::clicked, this, &ProfileDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &ProfileDialog::reject);
    connect(m_kind, &QComboBox::currentIndexChanged, this, &ProfileDialog::updateKind);
    updateKind();
}

void ProfileDialog::updateKind() { m_imapBox->setEnabled(m_kind->currentData().toInt() == int(Profile::Kind::Imap)); }

Profile ProfileDialog::profile() const
{
    Profile p;
    p.name = m_name->text().trimmed();
    p.kind = Profile::Kind(m_kind->currentData().toInt());
    p.displayName = m_displayName->text().trimmed();
    p.address = m_address->text().trimmed();
    p.user = m_user->text().trimmed();
    if (p.kind == Profile::Kind::Imap) {
        p.imap.host = m_imapHost->text().trimmed();
        p.imap.port = quint16(m_imapPort->value());
        p.imap.security = Security(m_imapSecurity->currentData().toInt());
    }
    p.smtp.host = m_smtpHost->text().trimmed();
    p.smtp.port = quint16(m_smtpPort->value());
    p.smtp.security = Security(m_smtpSecurity->currentData().toInt());
    p.caFile = m_caFile->text().trimmed();
    return p;
}

void ProfileDialog::accept()
{
    const QString problem = ProfileStore::problemWith(profile());
    if (!problem.isEmpty()) {
        forms::MsgBox(problem);
        return;
    }
    QDialog::accept();
}

} // namespace messaging
