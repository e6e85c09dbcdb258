#include "platform/profile.h"

#include "platform/hostsystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace platform {

namespace {

// The value of section/key in INI text, or a null string when there is none.
// Lines are "[section]", "key=value" and comments starting with ";"; the first
// matching key of the first matching section counts, as the desktop's reader does.
QString lookUp(const QString &text, const QString &section, const QString &key)
{
    bool inSection = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (!inSection)
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) != 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // A value in matching quotes loses them, as the desktop's reader does.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value.isNull() ? QStringLiteral("") : value;
    }
    return QString();
}

QString readText(const QString &fileName)
{
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return QString(); // a missing file answers as an empty one
    // WIN.INI of old was in the local code page; UTF-8 first, Latin-1 when it is not.
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    return text;
}

} // namespace

int GetPrivateProfileString(const QString &section, const QString &key, const QString &defaultText, QString &buffer,
                            int size, const QString &fileName)
{
    if (size < 1)
        return 0;
    if (buffer.size() < size)
        buffer += QString(size - buffer.size(), QLatin1Char(' '));
    const QString value = lookUp(readText(fileName), section, key);
    const QString found = value.isNull() ? defaultText : value;
    const int count = int(std::min<qsizetype>(found.size(), size - 1));
    buffer.replace(0, count, found.left(count));
    buffer[count] = QChar(u'\0');
    return count;
}

int GetProfileString(const QString &section, const QString &key, const QString &defaultText, QString &buffer,
                     int size)
{
    return GetPrivateProfileString(section, key, defaultText, buffer, size, hostSystem().winIniPath());
}

QString DefaultWinIniText()
{
    // The first word of a value is the program; the rest (the old "^.ext") is not used.
    static const char *const kExtensions[] = {"txt", "htm", "html", "pdf", "jpg", "jpeg",
                                              "png", "gif", "doc", "odt", "zip"};
    QString text = QStringLiteral("; Stands for WIN.INI. An attachment opens with the program named first\n"
                                  "; in the value of its extension's key.\n"
                                  "[Extensions]\n");
    for (const char *ext : kExtensions)
        text += QStringLiteral("%1=xdg-open ^.%1\n").arg(QLatin1String(ext));
    return text;
}

bool EnsureDefaultWinIni()
{
    const QString path = hostSystem().winIniPath();
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        return true;
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QFile file(path);
    // NewOnly: a file that appeared meanwhile is the user's and stays as it is.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return QFileInfo::exists(path);
    const QByteArray bytes = DefaultWinIniText().toUtf8();
    return file.write(bytes) == bytes.size();
}

} // namespace platform
