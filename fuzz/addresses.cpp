// Typed addresses as the web view reads them, and the suite's start arguments (an
// address or an Internet shortcut file's content). The first byte picks which.
#include "check.h"

#include "platform/webaddress.h"
#include "shell/startarguments.h"

#include <cstdint>

using fuzzcheck::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    switch (data[0] % 3) {
    case 0: {
        if (platform::isMailtoAddress(text))
            break;
        // Drives resolve to a folder of their own, or to nothing.
        const QUrl url = platform::webViewUrl(text, [&](const QString &path) -> std::optional<QString> {
            if (bytes.size() % 2)
                return std::nullopt;
            return QStringLiteral("/tmp/drive/") + path.mid(3);
        });
        if (text.trimmed().isEmpty())
            require(url == QUrl(QStringLiteral("about:blank")));
        break;
    }
    case 1: {
        // The text as the one argument.
        const auto request = startarguments::interpretStartArguments({text}, nullptr);
        if (request.kind == startarguments::StartRequest::Kind::Browse) {
            const QString scheme = QUrl(request.address).scheme().toLower();
            require(scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"));
        } else {
            require(request.kind == startarguments::StartRequest::Kind::Refused && !request.message.isEmpty());
        }
        break;
    }
    case 2: {
        // The bytes as a shortcut file's content.
        const auto request = startarguments::interpretStartArguments(
            {QStringLiteral("page.url")}, [&](const QString &) { return std::optional<QByteArray>(bytes); });
        if (request.kind == startarguments::StartRequest::Kind::Browse) {
            const QString scheme = QUrl(request.address).scheme().toLower();
            require(scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file"));
        } else {
            require(request.kind == startarguments::StartRequest::Kind::Refused && !request.message.isEmpty());
        }
        break;
    }
    }
    return 0;
}
