#include "mail/listformat.h"

#include "platform/messaging/receiveddate.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace Module1 {

namespace {

void putTwoDigits(QChar *&out, int value)
{
    *out++ = QLatin1Char(char('0' + value / 10 % 10));
    *out++ = QLatin1Char(char('0' + value % 10));
}

constexpr int kShortDateLength = 14;

// "mm/dd/yy hh:mm", written by hand into `out`: this runs once per list line, and a
// locale's formatter costs more than the whole rest of the line.
void putShortDate(QChar *&out, const messaging::ReceivedDate &d)
{
    putTwoDigits(out, d.month);
    *out++ = QLatin1Char('/');
    putTwoDigits(out, d.day);
    *out++ = QLatin1Char('/');
    putTwoDigits(out, d.year % 100);
    *out++ = QLatin1Char(' ');
    putTwoDigits(out, d.hours);
    *out++ = QLatin1Char(':');
    putTwoDigits(out, d.minutes);
}

// The text's first `width` characters, padded with blanks to `width`.
void putFitted(QChar *&out, QStringView text, int width)
{
    const qsizetype n = std::min<qsizetype>(text.size(), width);
    std::memcpy(static_cast<void *>(out), text.data(), size_t(n) * sizeof(QChar));
    std::fill_n(out + n, width - n, QLatin1Char(' '));
    out += width;
}

QString fitted(const QString &text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

} // namespace

QString FormatMessageDate(const QString &text, int style)
{
    const messaging::ReceivedDate parsed = messaging::parseReceivedDate(text);
    if (!parsed.isValid())
        return text;
    if (style == 1) {
        QString out(kShortDateLength, Qt::Uninitialized);
        QChar *p = out.data();
        putShortDate(p, parsed);
        return out;
    }
    // UTC: a local daylight-saving gap must not move the time that is shown.
    const QDateTime when(parsed.date(), parsed.time(), Qt::UTC);
    if (style == 0) {
        // English whatever the desktop's language.
        static const QLocale english(QLocale::English, QLocale::UnitedStates);
        return english.toString(when, QStringLiteral("dddd, MMMM d, yyyy, h:mmAP"));
    }
    return QLocale::system().toString(when, QLocale::ShortFormat);
}

QString MessageListLine(bool unread, const QString &sender, const QString &subject, const QString &dateReceived)
{
    return MessageListLine(unread, sender, subject, messaging::parseReceivedDate(dateReceived), dateReceived);
}

QString MessageListLine(bool unread, QStringView sender, QStringView subject, const messaging::ReceivedDate &received,
                        QStringView dateText)
{
    // Built in place, once per line shown.
    const int subjectWidth = subject.isEmpty() ? 30 : 35;
    QString line(2 + 10 + 1 + subjectWidth + 1 + 15, Qt::Uninitialized);
    QChar *p = line.data();
    *p++ = QLatin1Char(unread ? '*' : ' ');
    *p++ = QLatin1Char(' ');
    putFitted(p, sender, 10);
    *p++ = QLatin1Char('\t');
    putFitted(p, subject, subjectWidth);
    *p++ = QLatin1Char('\t');
    if (received.isValid()) {
        putShortDate(p, received);
        std::fill_n(p, 15 - kShortDateLength, QLatin1Char(' '));
    } else {
        putFitted(p, dateText, 15); // shown as it came
    }
    return line;
}

QString MessageListHeading()
{
    return fitted(QStringLiteral("From"), 25) + fitted(QStringLiteral("Subject"), 35) + QStringLiteral("Date");
}

} // namespace Module1
