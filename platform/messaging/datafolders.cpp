#include "platform/messaging/datafolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace messaging {

QString dataFolder()
{
    QString path = qEnvironmentVariable("CINDERVALE_MESSAGING_DATA");
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/cindervale-messaging");
    if (!QDir(path).exists()) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

QString profileFolder(const Profile &profile)
{
    // The name is the user's text: keep a readable part made of safe characters and
    // tell profiles apart by a hash of the whole name.
    QString readable;
    for (const QChar c : profile.name.toLower())
        if (c.isLetterOrNumber() && c.unicode() < 0x80)
            readable += c;
    readable = readable.left(24);
    const QByteArray hash = QCryptographicHash::hash(profile.name.toLower().toUtf8(), QCryptographicHash::Sha256).toHex().left(12);
    const QString path = dataFolder() + QStringLiteral("/profile-") + readable + u'-' + QString::fromLatin1(hash);
    if (!QDir(path).exists()) {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

} // namespace messaging
