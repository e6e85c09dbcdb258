// One fuzz entry for every parser of outside input in the messaging layer; the first
// byte picks the parser, the rest is its input. Checks the promises callers rely on.
#include "check.h"

#include "platform/messaging/compose.h"
#include "platform/messaging/mime.h"
#include "platform/messaging/textcheck.h"

#include <cstdint>
#include <cstdlib>

using namespace messaging;

namespace {
void require(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // Shown on one line of a list: no controls and no direction overrides or isolates.
    auto oneLine = [](const QString &s) {
        for (const QChar c : s)
            if ((c.unicode() >= 0x202a && c.unicode() <= 0x202e) || (c.unicode() >= 0x2066 && c.unicode() <= 0x2069))
                return false;
        return !hasControls(s);
    };
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    switch (data[0] % 5) {
    case 0: {
        const auto m = mime::parse(bytes);
        require(oneLine(m.subject) && oneLine(m.from.name) && oneLine(m.from.address));
        for (const auto &a : m.content.attachments) {
            require(oneLine(a.name));
            const QString safe = mime::sanitiseFileName(a.name);
            require(!safe.isEmpty() && !safe.contains(u'/') && !safe.startsWith(u'.') && !hasControls(safe));
        }
        break;
    }
    case 1: {
        // CRLF line ends only, whatever the markup.
        const QString out = mime::textFromHtml(text);
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out.at(i) == u'\n')
                require(i > 0 && out.at(i - 1) == u'\r');
            if (out.at(i) == u'\r')
                require(i + 1 < out.size() && out.at(i + 1) == u'\n');
        }
        break;
    }
    case 2: {
        const QString safe = mime::sanitiseFileName(text);
        require(!safe.isEmpty() && safe != QLatin1String("..") && !safe.contains(u'/') && !safe.contains(u'\\')
                && !safe.startsWith(u'.') && !hasControls(safe) && safe.size() <= 120
                && safe.toUtf8().size() <= 200);
        break;
    }
    case 3:
        for (const QString &name : splitRecipientText(text)) {
            require(!name.isEmpty() && name == name.trimmed());
            if (auto mb = parseMailbox(name))
                require(isAddress(mb->address));
        }
        break;
    case 4:
        (void)mime::decodeHeaderText(bytes);
        break;
    }
    return 0;
}
