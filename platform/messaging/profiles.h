#pragma once
// The service's own profile settings: an INI file in the user's config folder
// ($CINDERVALE_MESSAGING_CONFIG overrides the path, for tests). Passwords are never
// written. A fresh user gets one local profile, the default, needing no password.

#include "platform/messaging/result.h"

#include <QList>
#include <QString>

#include <optional>

namespace messaging {

enum class Security { None, StartTls, Tls };

struct ServerEndpoint
{
    QString host;
    quint16 port = 0;
    Security security = Security::Tls;
    bool isSet() const { return !host.isEmpty(); }
};

struct Profile
{
    enum class Kind { Local, Imap };

    QString name;        // what the user picks; MapiSess.UserName
    Kind kind = Kind::Local;
    QString displayName; // the sender's name on outgoing mail
    QString address;     // the sender's address
    QString user;        // login name for IMAP and SMTP
    ServerEndpoint imap; // Kind::Imap only
    ServerEndpoint smtp; // optional for Kind::Local: sends non-local mail through it
    QString caFile;      // optional extra trust anchors (PEM) for both servers

    // Passwords are never stored: they are asked for at each sign-on.
    bool needsPassword() const { return kind == Kind::Imap || smtp.isSet(); }
};

class ProfileStore
{
public:
    static QString settingsPath();

    // Every profile, the default created first when the file holds none.
    QList<Profile> profiles() const;
    QString defaultProfileName() const;
    // Case-insensitive; an empty name finds the default profile.
    std::optional<Profile> find(const QString &name) const;
    // The local profile whose address this is, if any (local delivery).
    std::optional<Profile> findLocalByAddress(const QString &address) const;

    // Adds or replaces (oldName names the profile being edited). Checks the fields.
    Status save(const Profile &profile, const QString &oldName = QString());
    void setDefaultProfile(const QString &name);

    // Field checks shared with the profile dialog; empty when the profile is sound.
    static QString problemWith(const Profile &profile);

    // What was wrong with the settings file at the last read (a port out of range, an
    // unreadable file), for the user; empty when it read cleanly. A file that could not
    // be read is never written over: save() then fails and the file stays as it is.
    QString readProblem() const;

private:
    struct ReadResult
    {
        QList<Profile> profiles;
        QString defaultName;
        QString problem;
        bool keepFile = false; // unreadable: never overwrite
    };
    void writeAll(const QList<Profile> &profiles, const QString &defaultName) const;
    ReadResult read() const;
    QList<Profile> readAll(QString *defaultName) const;
};

} // namespace messaging
