#include "platform/messaging/profiles.h"

#include "platform/messaging/textcheck.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace messaging {

namespace {

QString securityName(Security s)
{
    switch (s) {
    case Security::None: return QStringLiteral("none");
    case Security::StartTls: return QStringLiteral("starttls");
    case Security::Tls: break;
    }
    return QStringLiteral("tls");
}

Security securityFrom(const QString &s)
{
    if (s == QLatin1String("none"))
        return Security::None;
    if (s == QLatin1String("starttls"))
        return Security::StartTls;
    return Security::Tls;
}

Profile defaultProfile()
{
    QString user = qEnvironmentVariable("USER").toLower();
    user.remove(QRegularExpression(QStringLiteral("[^a-z0-9._-]")));
    if (user.isEmpty())
        user = QStringLiteral("me");
    Profile p;
    p.name = QStringLiteral("Default");
    p.kind = Profile::Kind::Local;
    p.displayName = user;
    p.address = user + QStringLiteral("@localhost");
    return p;
}

} // namespace

QString ProfileStore::settingsPath()
{
    const QString env = qEnvironmentVariable("CINDERVALE_MESSAGING_CONFIG");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/cindervale-messaging/profiles.ini");
}

QList<Profile> ProfileStore::readAll(QString *defaultName) const
{
    QSettings ini(settingsPath(), QSettings::IniFormat);
    QList<Profile> out;
    const int n = ini.beginReadArray(QStringLiteral("profiles"));
    for (int i = 0; i < n; ++i) {
        ini.setArrayIndex(i);
        Profile p;
        p.name = ini.value(QStringLiteral("name")).toString();
        p.kind = ini.value(QStringLiteral("kind")).toString() == QLatin1String("imap") ? Profile::Kind::Imap
                                                                                        : Profile::Kind::Local;
        p.displayName = ini.value(QStringLiteral("displayName")).toString();
        p.address = ini.value(QStringLiteral("address")).toString();
        p.user = ini.value(QStringLiteral("user")).toString();
        p.imap.host = ini.value(QStringLiteral("imapHost")).toString();
        p.imap.port = quint16(ini.value(QStringLiteral("imapPort")).toUInt());
        p.imap.security = securityFrom(ini.value(QStringLiteral("imapSecurity")).toString());
        p.smtp.host = ini.value(QStringLiteral("smtpHost")).toString();
        p.smtp.port = quint16(ini.value(QStringLiteral("smtpPort")).toUInt());
        p.smtp.security = securityFrom(ini.value(QStringLiteral("smtpSecurity")).toString());
        p.caFile = ini.value(QStringLiteral("caFile")).toString();
        if (!p.name.trimmed().isEmpty() && !hasControls(p.name))
            out.append(p);
    }
    ini.endArray();
    if (defaultName)
        *defaultName = ini.value(QStringLiteral("default")).toString();
    return out;
}

void ProfileStore::writeAll(const QList<Profile> &profiles, const QString &defaultName) const
{
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QSettings ini(settingsPath(), QSettings::IniFormat);
    ini.clear();
    ini.setValue(QStringLiteral("default"), defaultName);
    ini.beginWriteArray(QStringLiteral("profiles"), int(profiles.size()));
    for (int i = 0; i < profiles.size(); ++i) {
        const Profile &p = profiles.at(i);
        ini.setArrayIndex(i);
        ini.setValue(QStringLiteral("name"), p.name);
        ini.setValue(QStringLiteral("kind"), p.kind == Profile::Kind::Imap ? QStringLiteral("imap") : QStringLiteral("local"));
        ini.setValue(QStringLiteral("displayName"), p.displayName);
        ini.setValue(QStringLiteral("address"), p.address);
        ini.setValue(QStringLiteral("user"), p.user);
        ini.setValue(QStringLiteral("imapHost"), p.imap.host);
        ini.setValue(QStringLiteral("imapPort"), p.imap.port);
        ini.setValue(QStringLiteral("imapSecurity"), securityName(p.imap.security));
        ini.setValue(QStringLiteral("smtpHost"), p.smtp.host);
        ini.setValue(QStringLiteral("smtpPort"), p.smtp.port);
        ini.setValue(QStringLiteral("smtpSecurity"), securityName(p.smtp.security));
        ini.setValue(QStringLiteral("caFile"), p.caFile);
    }
    ini.endArray();
    ini.sync();
}

QList<Profile> ProfileStore::profiles() const
{
    QString def;
    QList<Profile> all = readAll(&def);
    if (all.isEmpty()) {
        all.append(defaultProfile());
        writeAll(all, all.first().name);
    }
    return all;
}

QString ProfileStore::defaultProfileName() const
{
    QString def;
    const QList<Profile> all = readAll(&def);
    for (const Profile &p : all)
        if (p.name.compare(def, Qt::CaseInsensitive) == 0)
            return p.name;
    const QList<Profile> made = profiles();
    return made.first().name;
}

std::optional<Profile> ProfileStore::find(const QString &name) const
{
    const QString wanted = name.trimmed().isEmpty() ? defaultProfileName() : name.trimmed();
    for (const Profile &p : profiles())
        if (p.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

std::optional<Profile> ProfileStore::findLocalByAddress(const QString &address) const
{
    for (const Profile &p : profiles())
        if (p.kind == Profile::Kind::Local && p.address.compare(address.trimmed(), Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

QString ProfileStore::problemWith(const Profile &p)
{
    if (p.name.trimmed().isEmpty())
        return QStringLiteral("The profile needs a name.");
    for (const QString *s : {&p.name, &p.displayName, &p.address, &p.user, &p.imap.host, &p.smtp.host, &p.caFile})
        if (hasControls(*s))
            return QStringLiteral("The profile's fields may not hold control characters.");
    if (!isAddress(p.address))
        return QStringLiteral("The profile needs a mail address such as name@example.org.");
    if (p.kind == Profile::Kind::Imap && (p.imap.host.trimmed().isEmpty() || p.imap.port == 0))
        return QStringLiteral("An IMAP profile needs the server's host and port.");
    if (p.kind == Profile::Kind::Imap && p.user.trimmed().isEmpty())
        return QStringLiteral("An IMAP profile needs a user name.");
    if (p.smtp.isSet() && p.smtp.port == 0)
        return QStringLiteral("The SMTP server needs a port.");
    return QString();
}

Status ProfileStore::save(const Profile &profile, const QString &oldName)
{
    const QString problem = problemWith(profile);
    if (!problem.isEmpty())
        return fail(errc::InvalidText, problem);
    QString def;
    QList<Profile> all = profiles();
    readAll(&def);
    const QString replacing = oldName.isEmpty() ? profile.name : oldName;
    bool replaced = false;
    for (Profile &p : all) {
        if (p.name.compare(replacing, Qt::CaseInsensitive) == 0) {
            p = profile;
            replaced = true;
        } else if (p.name.compare(profile.name, Qt::CaseInsensitive) == 0) {
            return fail(errc::InvalidText, QStringLiteral("A profile named \"%1\" exists already.").arg(profile.name));
        }
    }
    if (!replaced)
        all.append(profile);
    if (def.compare(replacing, Qt::CaseInsensitive) == 0)
        def = profile.name;
    writeAll(all, def.isEmpty() ? all.first().name : def);
    return Done{};
}

void ProfileStore::setDefaultProfile(const QString &name)
{
    QString def;
    const QList<Profile> all = profiles();
    writeAll(all, name);
}

} // namespace messaging
