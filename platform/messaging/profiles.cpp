/*
 * Keeps the profiles as a QSettings INI array named profiles, plus a top-level default key. Each
 * lookup parses the whole file afresh through read(), which marks a damaged file with keepFile.
 * profiles() adds a generated default profile and writes it only when keepFile is clear, while
 * save() and setDefaultProfile() refuse to write a kept file. writeAll() always replaces the whole
 * file, and a rename moves the profile's data folder before the new list is written.
 */
#include "platform/messaging/profiles.h"

#include "platform/messaging/datafolders.h"
#include "platform/messaging/textcheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace messaging {

namespace {

// Tls and any value outside the enum both write "tls", which securityFrom reads back as Tls.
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
    // Empty, missing or unknown values all read as Tls.
    return Security::Tls;
}

Profile defaultProfile()
{
    // The login name, lower-cased and stripped to letters, digits, dot, underscore and hyphen,
    // forms the local address. For example, "J Doe" gives "jdoe@localhost", and an unset USER or
    // nothing left over gives "me".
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

bool holdsText(const QString &path)
{
    QFile file(path);
    // True only if the first 64 KiB hold more than whitespace. A missing or unopenable file, or
    // blank content, counts as empty, so a first run may write the default.
    return file.open(QIODevice::ReadOnly) && !file.read(64 * 1024).trimmed().isEmpty();
}

Status moveProfileData(const Profile &before, const Profile &after)
{
    const QString from = profileFolder(before);
    const QString to = profileFolder(after);
    // Both profiles map to the same folder, so nothing moves.
    if (from == to)
        return Done{};
    QDir target(to);
    if (!target.isEmpty())
        return fail(errc::StoreFailure,
                    QStringLiteral("The profile cannot be renamed to \"%1\": the folder %2 holds another profile's mail already.")
                        .arg(after.name, QDir::toNativeSeparators(to)));
    // The empty target folder is removed so the rename can take its place; removeRecursively also
    // succeeds when that folder does not exist.
    if (!target.removeRecursively() || !QDir().rename(from, to))
        return fail(errc::StoreFailure, QStringLiteral("The mail of the profile could not be moved from %1 to %2.")
                                            .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)));
    return Done{};
}

} // namespace

QString ProfileStore::settingsPath()
{
    // A non-empty variable wins over the standard config location.
    const QString env = qEnvironmentVariable("CINDERVALE_MESSAGING_CONFIG");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/cindervale-messaging/profiles.ini");
}

ProfileStore::ReadResult ProfileStore::read() const
{
    // More profiles than anyone keeps: a larger count is a damaged file, not a loop to run.
    constexpr int kMaxProfiles = 1000;
    ReadResult result;
    const QString path = settingsPath();
    QSettings ini(path, QSettings::IniFormat);
    QStringList problems;
    const int declared = ini.beginReadArray(QStringLiteral("profiles"));
    // The count is clamped rather than rejected: the first 1000 entries are still read, and
    // keepFile keeps the rest from being lost by a rewrite.
    if (declared > kMaxProfiles) {
        problems << QStringLiteral("The file declares %1 profiles; at most %2 are read.").arg(declared).arg(kMaxProfiles);
        result.keepFile = true;
    }
    const int n = qMin(declared, kMaxProfiles);
    // Reads one port key. A missing or empty value gives 0 silently, while text that is not a
    // whole number from 0 to 65535 gives 0 and adds a problem naming the profile. For example, "
    // 8080" reads 8080 and "99999" reads 0.
    auto port = [&](const QString &key, const QString &profile) -> quint16 {
        const QVariant value = ini.value(key);
        if (!value.isValid() || value.toString().isEmpty())
            return 0;
        bool ok = false;
        const qlonglong number = value.toString().trimmed().toLongLong(&ok);
        if (!ok || number < 0 || number > 65535) {
            problems << QStringLiteral("The profile \"%1\" has the port \"%2\", which is not a port number (1 to 65535); "
                                       "enter the port again in the profile.")
                            .arg(profile, value.toString());
            return 0;
        }
        return quint16(number);
    };
    for (int i = 0; i < n; ++i) {
        ini.setArrayIndex(i);
        Profile p;
        p.name = ini.value(QStringLiteral("name")).toString();
        // Any kind other than "imap", a missing one included, reads as Local.
        p.kind = ini.value(QStringLiteral("kind")).toString() == QLatin1String("imap") ? Profile::Kind::Imap
                                                                                        : Profile::Kind::Local;
        p.displayName = ini.value(QStringLiteral("displayName")).toString();
        p.address = ini.value(QStringLiteral("address")).toString();
        p.user = ini.value(QStringLiteral("user")).toString();
        p.imap.host = ini.value(QStringLiteral("imapHost")).toString();
        p.imap.port = port(QStringLiteral("imapPort"), p.name);
        p.imap.security = securityFrom(ini.value(QStringLiteral("imapSecurity")).toString());
        p.smtp.host = ini.value(QStringLiteral("smtpHost")).toString();
        p.smtp.port = port(QStringLiteral("smtpPort"), p.name);
        p.smtp.security = securityFrom(ini.value(QStringLiteral("smtpSecurity")).toString());
        p.caFile = ini.value(QStringLiteral("caFile")).toString();
        // Entries with a blank name or control characters are dropped without a problem; the other
        // fields are checked only by problemWith on save.
        if (!p.name.trimmed().isEmpty() && !hasControls(p.name))
            result.profiles.append(p);
    }
    ini.endArray();
    // Taken as written; defaultProfileName settles whether it names a profile that was kept.
    result.defaultName = ini.value(QStringLiteral("default")).toString();
    // Something is there but nothing could be read from it: a damaged or foreign file.
    // Writing the default profile over it would lose whatever it held.
    if (result.profiles.isEmpty() && holdsText(path)) {
        problems << QStringLiteral("No profile could be read from it.");
        result.keepFile = true;
    }
    // A QSettings error also keeps the file, but adds its own line only when no earlier check has
    // kept it.
    if (ini.status() != QSettings::NoError && !result.keepFile) {
        problems << QStringLiteral("Part of it could not be read.");
        result.keepFile = true;
    }
    // Port problems alone leave keepFile clear: the message is shown, yet the file may still be
    // rewritten, and the bad ports are then stored as 0.
    if (!problems.isEmpty())
        result.problem = QStringLiteral("The mail profiles file %1 is damaged. %2%3")
                             .arg(QDir::toNativeSeparators(path), problems.join(u' '),
                                  result.keepFile ? QStringLiteral(" It is left unchanged until it is repaired or removed.")
                                                  : QString());
    return result;
}

QList<Profile> ProfileStore::readAll(QString *defaultName) const
{
    ReadResult r = read();
    // The out parameter may be null when only the list is wanted.
    if (defaultName)
        *defaultName = r.defaultName;
    return r.profiles;
}

QString ProfileStore::readProblem() const
{
    return read().problem;
}

void ProfileStore::writeAll(const QList<Profile> &profiles, const QString &defaultName) const
{
    QDir().mkpath(QFileInfo(settingsPath()).absolutePath());
    QSettings ini(settingsPath(), QSettings::IniFormat);
    // Every key is dropped first, so removed profiles and array entries beyond the new size
    // disappear.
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
    const ReadResult r = read();
    QList<Profile> all = r.profiles;
    // With no readable profile a default is generated. It is written only when the file is not
    // kept; otherwise this call returns it unsaved and the next call generates it again.
    if (all.isEmpty()) {
        all.append(defaultProfile());
        if (!r.keepFile)
            writeAll(all, all.first().name);
    }
    return all;
}

QString ProfileStore::defaultProfileName() const
{
    QString def;
    const QList<Profile> all = readAll(&def);
    // The stored default matches case-insensitively and the profile's own spelling is returned. A
    // default that names no profile falls back to the first one, which profiles() creates when
    // there is none.
    for (const Profile &p : all)
        if (p.name.compare(def, Qt::CaseInsensitive) == 0)
            return p.name;
    const QList<Profile> made = profiles();
    return made.first().name;
}

std::optional<Profile> ProfileStore::find(const QString &name) const
{
    // A blank name means the default; otherwise surrounding spaces are ignored before the
    // case-insensitive match.
    const QString wanted = name.trimmed().isEmpty() ? defaultProfileName() : name.trimmed();
    for (const Profile &p : profiles())
        if (p.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return p;
    return std::nullopt;
}

std::optional<Profile> ProfileStore::findLocalByAddress(const QString &address) const
{
    // IMAP profiles never match, even with the same address; the first local match wins.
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
    // A port of 0 counts as unset.
    if (p.kind == Profile::Kind::Imap && (p.imap.host.trimmed().isEmpty() || p.imap.port == 0))
        return QStringLiteral("An IMAP profile needs the server's host and port.");
    if (p.kind == Profile::Kind::Imap && p.user.trimmed().isEmpty())
        return QStringLiteral("An IMAP profile needs a user name.");
    // An SMTP endpoint counts as set by its host alone: a host without a port is refused, and a
    // port without a host is ignored.
    if (p.smtp.isSet() && p.smtp.port == 0)
        return QStringLiteral("The SMTP server needs a port.");
    return QString();
}

Status ProfileStore::save(const Profile &profile, const QString &oldName)
{
    const QString problem = problemWith(profile);
    if (!problem.isEmpty())
        return fail(errc::InvalidText, problem);
    const ReadResult current = read();
    // A kept file is never rewritten, so the edit is refused with the read problem as the reason.
    if (current.keepFile)
        return fail(errc::StoreFailure, current.problem);
    QString def = current.defaultName;
    // Reads the file again and may add the generated default, which is then saved alongside the
    // new profile.
    QList<Profile> all = profiles();
    // Without oldName the profile replaces one of its own name, so saving an existing name edits
    // it rather than failing as a duplicate.
    const QString replacing = oldName.isEmpty() ? profile.name : oldName;
    bool replaced = false;
    for (Profile &p : all) {
        // A rename onto a name another profile holds fails whatever the order of the entries, and
        // nothing has been written by then.
        if (p.name.compare(replacing, Qt::CaseInsensitive) == 0) {
            p = profile;
            replaced = true;
        } else if (p.name.compare(profile.name, Qt::CaseInsensitive) == 0) {
            return fail(errc::InvalidText, QStringLiteral("A profile named \"%1\" exists already.").arg(profile.name));
        }
    }
    if (!replaced)
        all.append(profile);
    if (replaced) {
        // The store and address book live in a folder named after the profile: a new
        // name takes its data along.
        Profile before = profile;
        before.name = replacing;
        // The folder moves before the list is written, so if the move fails the file still holds
        // the old name that matches its data.
        if (Status moved = moveProfileData(before, profile); !moved)
            return moved;
    }
    // A renamed default stays the default under its new name.
    if (def.compare(replacing, Qt::CaseInsensitive) == 0)
        def = profile.name;
    // With no stored default, the first profile becomes the default.
    writeAll(all, def.isEmpty() ? all.first().name : def);
    return Done{};
}

void ProfileStore::setDefaultProfile(const QString &name)
{
    // Like save, this refuses to write a kept file, but silently.
    if (read().keepFile)
        return;
    const QList<Profile> all = profiles();
    // The name is written unchecked; defaultProfileName falls back to the first profile when it
    // matches none.
    writeAll(all, name);
}

} // namespace messaging
