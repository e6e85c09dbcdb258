#pragma once
// The service's logon dialog: pick a profile, type its password, add or edit profiles.

#include "platform/messaging/profiles.h"

#include <QDialog>

#include <functional>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace messaging {

class LogonDialog : public QDialog
{
    Q_OBJECT
public:
    LogonDialog(const QString &profileName, QWidget *parent = nullptr);

    Profile profile() const;
    QString password() const;

    struct Choice
    {
        Profile profile;
        QString password;
    };
    // Tries to sign on with the chosen profile and password; empty when it worked, else
    // the reason, shown in the dialog, which then stays open for another try.
    using Attempt = std::function<QString(const Profile &, const QString &password)>;
    // Runs the dialog modally; nullopt when the user cancels.
    static std::optional<Choice> ask(const QString &profileName, QWidget *parent, Attempt attempt = {});

private:
    void setAttempt(Attempt attempt) { m_attempt = std::move(attempt); }
    void reload(const QString &select);
    void updateFields();
    void editProfile(bool isNew);
    void accept() override;

    QComboBox *m_profiles;
    QLineEdit *m_password;
    QLabel *m_passwordLabel;
    QLabel *m_error;
    QList<Profile> m_list;
    Attempt m_attempt;
};

// Adds or edits one profile; the result is saved by the caller.
class ProfileDialog : public QDialog
{
    Q_OBJECT
public:
    ProfileDialog(const Profile &profile, QWidget *parent = nullptr);
    Profile profile() const;

private:
    void accept() override;
    void updateKind();
    void browseCaFile();
    void followPort(QSpinBox *port, QComboBox *security, quint16 (*standard)(Security));
    QWidget *m_imapBox;
    QLineEdit *m_name, *m_displayName, *m_address, *m_user, *m_imapHost, *m_smtpHost, *m_caFile;
    QSpinBox *m_imapPort, *m_smtpPort;
    QComboBox *m_kind, *m_imapSecurity, *m_smtpSecurity;
};

} // namespace messaging
