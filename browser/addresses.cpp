/*
 * Resolves two home-page addresses. The maker's home page is a fixed default unless a process-wide
 * replacement was set. The operating system's home page is read from the HOME_URL line of the
 * os-release files, with a fixed fallback.
 */
#include "browser/addresses.h"

#include <QFile>
#include <QStringList>

namespace addresses {

namespace {
QString &replacedHome()
{
    // A function-local static shared by makerHome and setMakerHome. Empty means no replacement.
    static QString home;
    return home;
}
} // namespace

QString makerHome()
{
    const QString &replaced = replacedHome();
    return replaced.isEmpty() ? QString::fromLatin1(kMakerHomeDefault) : replaced;
}

void setMakerHome(const QString &address) { replacedHome() = address; }

QString homeUrlFromOsRelease(const QString &osReleaseText)
{
    const QStringList lines = osReleaseText.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("HOME_URL=")))
            continue;
        QString value = line.mid(9).trimmed();
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // The first HOME_URL line wins even when its value is empty. osMakerHome then tries the
        // next file.
        return value;
    }
    return {};
}

QString osMakerHome()
{
    // os-release lives in /etc, with /usr/lib as the vendor's fallback copy.
    for (const char *path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile file(QString::fromLatin1(path));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString url = homeUrlFromOsRelease(QString::fromUtf8(file.readAll()));
        if (!url.isEmpty())
            return url;
    }
    return QString::fromLatin1(kOsMakerHomeFallback);
}

} // namespace addresses
