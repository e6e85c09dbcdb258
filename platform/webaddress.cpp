#include "platform/webaddress.h"

#include "platform/hostsystem.h"

#include <QDir>

namespace platform {

bool isMailtoAddress(const QString &address)
{
    return address.trimmed().startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

QUrl webViewUrl(const QString &address, const DriveResolver &resolveDrive)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return QUrl(QStringLiteral("about:blank"));
    if (HostSystem::isDrivePath(text)) {
        // A drive nothing stands for still becomes a file URL, so the engine's own
        // "not found" page tells the user.
        std::optional<QString> path = resolveDrive ? resolveDrive(text) : std::nullopt;
        return QUrl::fromLocalFile(path.value_or(QString(text).replace(QLatin1Char('\\'), QLatin1Char('/'))));
    }
    if (text.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(QDir::cleanPath(text));
    return QUrl::fromUserInput(text);
}

} // namespace platform
