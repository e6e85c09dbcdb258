// The INI reader behind GetProfileString over any file: section and key names, the
// buffer's size and what the buffer held come from the input too. The answer must be
// the value or the default, cut to the buffer and ended by a NUL at the count.
#include "check.h"

#include "platform/profile.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <unistd.h>

using fuzzcheck::require;

namespace {
QString iniPath()
{
    static const QString path = QDir::tempPath() + QStringLiteral("/aurevo-fuzz-profile-%1.ini").arg(getpid());
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // size byte, then "section\nkey\ndefault\nbuffer\n", then the file.
    if (size < 1)
        return 0;
    const int bufferSize = int(int8_t(data[0]));
    QList<QByteArray> parts = QByteArray(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)).split('\n');
    while (parts.size() < 5)
        parts.append(QByteArray());
    const QString section = QString::fromUtf8(parts[0]);
    const QString key = QString::fromUtf8(parts[1]);
    const QString defaultText = QString::fromUtf8(parts[2]);
    QString buffer = QString::fromUtf8(parts[3]);
    const QString before = buffer;
    QByteArray file;
    for (qsizetype i = 4; i < parts.size(); ++i)
        file += parts[i] + (i + 1 < parts.size() ? "\n" : "");
    {
        QFile out(iniPath());
        require(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
    }
    const int count = platform::GetPrivateProfileString(section, key, defaultText, buffer, bufferSize, iniPath());
    if (bufferSize < 1) {
        require(count == 0 && buffer == before);
        return 0;
    }
    require(count >= 0 && count <= bufferSize - 1);
    require(buffer.size() >= bufferSize && buffer.at(count) == QChar(u'\0'));
    // The buffer past the NUL keeps what it held.
    if (before.size() > count + 1)
        require(buffer.mid(count + 1, before.size() - count - 1) == before.mid(count + 1));
    // Nothing found: the default, cut.
    const QString copied = buffer.left(count);
    if (!file.contains('='))
        require(copied == defaultText.left(count));
    return 0;
}
