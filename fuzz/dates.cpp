// The received date, written per list line and read back by the mail windows, and
// FormatMessageDate over any text. The first byte picks which.
#include "check.h"

#include "mail/listformat.h"
#include "platform/messaging/receiveddate.h"

#include <QDateTime>

#include <cstdint>
#include <cstdlib>
#include <cstring>

using fuzzcheck::require;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A zone with daylight saving, whatever the machine's.
    setenv("TZ", "Europe/Berlin", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    if (data[0] % 2 == 0) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
        const messaging::ReceivedDate parsed = messaging::parseReceivedDate(text);
        for (const int style : {0, 1, 2}) {
            const QString shown = Module1::FormatMessageDate(text, style);
            if (!parsed.isValid()) {
                require(shown == text);
                continue;
            }
            require(parsed.date().isValid() && parsed.time().isValid());
            if (style == 1)
                require(shown.size() == 14);
            if (style == 0)
                require(shown.endsWith(QLatin1String("AM")) || shown.endsWith(QLatin1String("PM")));
        }
        (void)Module1::MessageListLine(true, text, text, text);
        return 0;
    }
    // Any instant, written and read back: the same local day, hour and minute.
    qint64 msecs = 0;
    std::memcpy(&msecs, data + 1, std::min(size - 1, sizeof msecs));
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    if (!when.isValid())
        return 0;
    messaging::ReceivedDateWriter writer;
    writer.reset();
    const QString text = writer.text(when);
    const QDateTime local = when.toLocalTime();
    const int year = local.date().year();
    if (local.isValid() && year >= 1 && year <= 9999) {
        const messaging::ReceivedDate back = messaging::parseReceivedDate(text);
        require(back.isValid());
        require(back.date() == local.date() && back.hours == local.time().hour()
                && back.minutes == local.time().minute());
    }
    return 0;
}
