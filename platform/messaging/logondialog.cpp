/*
 * Provides two dialogs: a logon dialog that picks a profile and password, and a profile dialog
 * that edits one profile. The logon dialog fills its list from ProfileStore in reload and enables
 * the password field only when the chosen profile needs one. On OK it runs the caller's attempt
 * and stays open showing the reason when the attempt returns text. New Profile and Edit Profile
 * open ProfileDialog and loop until the profile saves or the user cancels, then reload with the
 * saved profile selected. ProfileDialog builds a Profile from its fields, checks it with
 * ProfileStore::problemWith before closing, and keeps its port boxes in step with the security
 * choice through followPort.
 */
#include "platform/messaging/logondialog.h"

#include "platform/commondialog.h"
#include "platform/error.h"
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

#include <memory>

namespace messaging {

namespace {

// The item data holds the Security value as an int, so findData and currentData convert in both
// directions. A value not among the three items gives index -1, which leaves no item chosen.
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
quint16 imapPortFor(Security s)
{
    // TLS maps to 993; STARTTLS and None both map to 143.
    return s == Security::Tls ? 993 : 143;
}

quint16 smtpPortFor(Security s)
{
    // TLS maps to 465, STARTTLS to 587, and None to 25.
    return s == Security::Tls ? 465 : s == Security::StartTls ? 587 : 25;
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
    auto *hint = new QLabel(QStringLiteral("To add a mail account, click New Profile... and choose "
                                           "\"IMAP account\"."),
                            this);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_error->setTextFormat(Qt::PlainText); // server text: never markup
    m_error->setWordWrap(true);
    // Selectable, so the user can copy a server's error text.
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &LogonDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &LogonDialog::reject);
    connect(newButton, &QPushButton::clicked, this, [this] { editProfile(true); });
    connect(editButton, &QPushButton::clicked, this, [this] { editProfile(false); });
    connect(m_profiles, &QComboBox::currentIndexChanged, this, &LogonDialog::updateFields);
    // Called after the connections are made. reload blocks the box's signals while refilling it
    // and then calls updateFields itself, so updateFields runs once.
    reload(profileName);
    // A damaged profiles file is kept as it is; the user learns why here.
    if (const QString problem = ProfileStore().readProblem(); !problem.isEmpty()) {
        m_error->setText(problem);
        m_error->show();
    }
}

void LogonDialog::reload(const QString &select)
{
    ProfileStore store;
    m_list = store.profiles();
    const QString wanted = select.isEmpty() ? store.defaultProfileName() : select;
    // Signals stay off while the box is cleared and refilled, so the interim index changes do not
    // each run updateFields.
    m_profiles->blockSignals(true);
    m_profiles->clear();
    for (const Profile &p : m_list)
        m_profiles->addItem(p.name);
    // MatchFixedString compares without regard to case. A name that is not found falls back to the
    // first profile; with no profiles at all the index stays -1.
    const int i = m_profiles->findText(wanted, Qt::MatchFixedString);
    m_profiles->setCurrentIndex(i < 0 ? 0 : i);
    m_profiles->blockSignals(false);
    updateFields();
}

void LogonDialog::updateFields()
{
    // Focus moves to the password only when it is needed. Otherwise it stays where it was.
    const bool needs = profile().needsPassword();
    m_password->setEnabled(needs);
    m_passwordLabel->setEnabled(needs);
    if (needs)
        m_password->setFocus();
}

Profile LogonDialog::profile() const
{
    const int i = m_profiles->currentIndex();
    // An index outside m_list, as with an empty list, gives a default Profile. Its empty name
    // makes accept do nothing.
    return i >= 0 && i < m_list.size() ? m_list.at(i) : Profile();
}

QString LogonDialog::password() const { return m_password->text(); }

void LogonDialog::accept()
{
    // With no profile chosen, OK leaves the dialog open without a message.
    if (profile().name.isEmpty())
        return;
    // Without an attempt set, OK closes the dialog without trying to sign on.
    if (m_attempt) {
        QString failure;
        try {
            failure = m_attempt(profile(), password());
        } catch (const std::exception &e) {
            // An exception from the attempt is turned into failure text, so it is shown in the
            // dialog like any returned reason.
            failure = failureText(e);
        }
        if (!failure.isEmpty()) {
            // As desktop mail programs do: the reason in the dialog, everything kept.
            m_error->setText(QStringLiteral("Logon failed: ") + failure);
            m_error->show();
            (m_password->isEnabled() ? static_cast<QWidget *>(m_password) : m_profiles)->setFocus();
            m_password->selectAll();
            return;
        }
    }
    QDialog::accept();
}

void LogonDialog::editProfile(bool isNew)
{
    Profile start = isNew ? Profile() : profile();
    if (isNew) {
        // A new profile starts with the standard ports for its default security. followPort then
        // treats them as not typed, so they follow the first security change.
        start.imap.port = imapPortFor(start.imap.security);
        start.smtp.port = smtpPortFor(start.smtp.security);
    }
    ProfileDialog dialog(start, this);
    // A save the store refuses shows its reason and reopens the same dialog with the user's
    // entries kept. Cancel ends the loop without reloading the list.
    while (dialog.exec() == QDialog::Accepted) {
        const Profile edited = dialog.profile();
        // An edit passes the name the profile had before editing; a new profile passes an empty
        // name.
        auto saved = ProfileStore().save(edited, isNew ? QString() : start.name);
        if (saved) {
            reload(edited.name);
            return;
        }
        forms::MsgBox(saved.error().text);
    }
}

std::optional<LogonDialog::Choice> LogonDialog::ask(const QString &profileName, QWidget *parent, Attempt attempt)
{
    LogonDialog dialog(profileName, parent);
    dialog.setAttempt(std::move(attempt));
    // Application modal, so no other window takes input until the user answers. Cancel or closing
    // gives nullopt.
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    Choice choice{dialog.profile(), dialog.password()};
    // The line edit's copy goes with the dialog; the caller holds the only one left.
    dialog.m_password->clear();
    return choice;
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
        // The range matches the quint16 that profile() converts the value to.
        s->setRange(0, 65535);
        s->setValue(value);
        return s;
    };
    m_name = line("nameEdit", p.name);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("kindBox"));
    m_kind->addItem(QStringLiteral("Local message store"), int(Profile::Kind::Local));
    m_kind->addItem(QStringLiteral("IMAP account"), int(Profile::Kind::Imap));
    // Any kind other than Imap shows as the local store.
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

    // A label's shortcut goes to its field (for a row of several, the host).
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto *form = new QFormLayout;
    form->addRow(label(QStringLiteral("Profile &name:"), m_name), m_name);
    form->addRow(label(QStringLiteral("&Kind:"), m_kind), m_kind);
    form->addRow(label(QStringLiteral("&Your name:"), m_displayName), m_displayName);
    form->addRow(label(QStringLiteral("&Address:"), m_address), m_address);
    // The login at the servers; "user name" elsewhere means the profile.
    form->addRow(label(QStringLiteral("&Login name:"), m_user), m_user);
    // The IMAP host, port and security sit in one container widget so updateKind can enable or
    // disable them together. The SMTP row stays enabled for both kinds, since a local profile may
    // name an SMTP server.
    m_imapBox = new QWidget(this);
    auto *imapRow = new QHBoxLayout(m_imapBox);
    imapRow->setContentsMargins(0, 0, 0, 0);
    imapRow->addWidget(m_imapHost, 1);
    imapRow->addWidget(m_imapPort);
    imapRow->addWidget(m_imapSecurity);
    form->addRow(label(QStringLiteral("&IMAP server:"), m_imapHost), m_imapBox);
    auto *smtpBox = new QWidget(this);
    auto *smtpRow = new QHBoxLayout(smtpBox);
    smtpRow->setContentsMargins(0, 0, 0, 0);
    smtpRow->addWidget(m_smtpHost, 1);
    smtpRow->addWidget(m_smtpPort);
    smtpRow->addWidget(m_smtpSecurity);
    form->addRow(label(QStringLiteral("&SMTP server:"), m_smtpHost), smtpBox);
    auto *caBox = new QWidget(this);
    auto *caRow = new QHBoxLayout(caBox);
    caRow->setContentsMargins(0, 0, 0, 0);
    caRow->addWidget(m_caFile, 1);
    auto *browse = namedButton(QStringLiteral("&Browse..."), "caBrowseButton", this);
    caRow->addWidget(browse);
    form->addRow(label(QStringLiteral("&CA file (optional):"), m_caFile), caBox);
    connect(browse, &QPushButton::clicked, this, &ProfileDialog::browseCaFile);

    // The port follows the security choice until the user types a port of their own.
    followPort(m_imapPort, m_imapSecurity, imapPortFor);
    followPort(m_smtpPort, m_smtpSecurity, smtpPortFor);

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

// typed starts true when the opening port is nonzero and not the standard for the opening
// security, for example 1143 with TLS. setting hides the box's own change from the valueChanged
// handler, so a followed port does not count as typed. Typing 0 or the standard port returns to
// following. With None and 25, choosing TLS sets 465. The flags are shared pointers because both
// connected lambdas outlive this call and read the same values.
void ProfileDialog::followPort(QSpinBox *port, QComboBox *security, quint16 (*standard)(Security))
{
    auto current = [security] { return Security(security->currentData().toInt()); };
    auto typed = std::make_shared<bool>(port->value() != 0 && port->value() != standard(current()));
    auto setting = std::make_shared<bool>(false);
    connect(port, &QSpinBox::valueChanged, this, [=](int value) {
        if (!*setting)
            *typed = value != 0 && value != standard(current());
    });
    connect(security, &QComboBox::currentIndexChanged, this, [=] {
        if (*typed)
            return;
        *setting = true;
        port->setValue(standard(current()));
        *setting = false;
    });
}

void ProfileDialog::browseCaFile()
{
    platform::CommonDialog dialog(this);
    dialog.DialogTitle = QStringLiteral("CA File");
    dialog.Filter = QStringLiteral("Certificates (*.pem;*.crt;*.cer)|*.pem;*.crt;*.cer|All files (*.*)|*.*");
    dialog.FileName = m_caFile->text().trimmed();
    // With CancelError set, cancelling makes ShowOpen throw platform::Error, caught here so the
    // field keeps its text.
    dialog.CancelError = true;
    try {
        dialog.ShowOpen();
    } catch (const platform::Error &) {
        return; // cancelled
    }
    // An empty file name leaves the field unchanged.
    if (!dialog.FileName.isEmpty())
        m_caFile->setText(dialog.FileName);
}

// Only the IMAP row follows the kind; SMTP and the CA file stay editable for both kinds.
void ProfileDialog::updateKind() { m_imapBox->setEnabled(m_kind->currentData().toInt() == int(Profile::Kind::Imap)); }

Profile ProfileDialog::profile() const
{
    Profile p;
    p.name = m_name->text().trimmed();
    p.kind = Profile::Kind(m_kind->currentData().toInt());
    p.displayName = m_displayName->text().trimmed();
    p.address = m_address->text().trimmed();
    p.user = m_user->text().trimmed();
    // For a local profile the IMAP settings stay at the Profile defaults, whatever the disabled
    // row shows. The SMTP settings are read for both kinds.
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
    // On any problem the dialog stays open with the user's entries, after a message box gives the
    // reason.
    const QString problem = ProfileStore::problemWith(profile());
    if (!problem.isEmpty()) {
        forms::MsgBox(problem);
        return;
    }
    QDialog::accept();
}

} // namespace messaging
