/*
 * Reads a key=value file that describes the local mail test servers, once per process, and builds
 * helpers on top of it: password lookup in a users file, an IMAP profile for a user, one-time
 * mailbox seeding through an external script, and reading the server log. get() returns null when
 * the path is empty or the file cannot be opened, so callers must check it before using the other
 * members. The parsed object is never freed and lives until the process ends.
 */
#include "mailservers.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace mailtest {

const MailServers *MailServers::get()
{
    // A function-local static set by a lambda runs once even across threads, so later calls return
    // the same pointer, a cached null included.
    static const MailServers *servers = []() -> const MailServers * {
        // The environment variable, when set, overrides the built-in default path.
        const QString path = qEnvironmentVariable("AUREVO_MAILSERVERS_ENV", QStringLiteral(AUREVO_MAILSERVERS_ENV_DEFAULT));
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
            return nullptr;
        QHash<QString, QString> values;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            // Lines with no '=' or an empty key are skipped; the value keeps everything after the
            // first '=', including further '=' signs and any trailing '\r'.
            if (eq > 0)
                values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
        }
        auto *s = new MailServers;
        s->envFile = path;
        s->dir = values.value(QStringLiteral("MAILTEST_DIR"));
        s->host = values.value(QStringLiteral("MAILTEST_HOST"));
        s->ca = values.value(QStringLiteral("MAILTEST_CA"));
        s->otherCa = values.value(QStringLiteral("MAILTEST_OTHER_CA"));
        s->usersFile = values.value(QStringLiteral("MAILTEST_USERS_FILE"));
        s->maildirRoot = values.value(QStringLiteral("MAILTEST_MAILDIR_ROOT"));
        s->dovecotConf = values.value(QStringLiteral("MAILTEST_DOVECOT_CONF"));
        s->dovecotLog = values.value(QStringLiteral("MAILTEST_DOVECOT_LOG"));
        s->seed = values.value(QStringLiteral("MAILTEST_SEED"));
        s->domain = values.value(QStringLiteral("MAILTEST_DOMAIN"));
        // A missing or out-of-range port gives 0.
        s->imapPort = values.value(QStringLiteral("MAILTEST_IMAP_PORT")).toUShort();
        s->imapsPort = values.value(QStringLiteral("MAILTEST_IMAPS_PORT")).toUShort();
        s->smtpPort = values.value(QStringLiteral("MAILTEST_SMTP_PORT")).toUShort();
        return s;
    }();
    return servers;
}

QString MailServers::password(const QString &user) const
{
    QFile file(usersFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(user.toUtf8() + ':'))
            return QString::fromUtf8(line.mid(user.size() + 1)).trimmed();
    return {};
}

messaging::Profile MailServers::profile(const QString &user, messaging::Security imap, const QString &connectTo) const
{
    messaging::Profile p;
    p.name = user;
    p.kind = messaging::Profile::Kind::Imap;
    p.user = user;
    p.address = address(user);
    p.displayName = user;
    p.imap.host = connectTo;
    // Only Tls selects the IMAPS port; SMTP always uses StartTls on its one port.
    p.imap.port = imap == messaging::Security::Tls ? imapsPort : imapPort;
    p.imap.security = imap;
    p.smtp.host = connectTo;
    p.smtp.port = smtpPort;
    p.smtp.security = messaging::Security::StartTls;
    p.caFile = ca;
    return p;
}

bool MailServers::seedOnce(const QString &user, int count) const
{
    const QDir cur(maildirRoot + QLatin1Char('/') + user + QStringLiteral("/Maildir/cur"));
    // Any file already in cur counts as seeded, so reruns add no duplicates and the count is not
    // checked.
    if (!cur.entryList(QDir::Files).isEmpty())
        return true;
    // The script gets the env file, user and count; only exit code 0 counts as success.
    return QProcess::execute(seed, {envFile, user, QString::number(count)}) == 0;
}

QString MailServers::dovecotLogText() const
{
    QFile file(dovecotLog);
    // An unreadable log gives an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace mailtest
