#include "mail/listformat.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace Module1 {

namespace {

// Reads exactly `count` decimal digits at `from`; -1 when any is missing.
int digitsAt(QStringView text, int from, int count)
{
    if (from + count > text.size())
        return -1;
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const QChar c = text.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        value = value * 10 + c.digitValue();
    }
    return value;
}

// The service's layout: year in characters 1-4, month 6-7, day 9-10, and from 12 to
// the end the time as hours ":" minutes. Anything else gives an invalid value.
struct ServiceDate
{
    QDate date;
    QTime time;
    bool isValid() const { return date.isValid() && time.isValid(); }
};

ServiceDate parseServiceDate(QStringView text)
{
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || text.size() < 12)
        return {};
    // Hours may come without a leading zero; seconds are tolerated. Parsed by hand:
    // this runs once per list line.
    const QStringView time = text.mid(11).trimmed();
    const int colon = time.indexOf(QLatin1Char(':'));
    const bool withSeconds = time.size() == colon + 6 && time.at(colon + 3) == QLatin1Char(':');
    if (colon < 1 || colon > 2 || (time.size() != colon + 3 && !withSeconds))
        return {};
    const int hours = digitsAt(time, 0, colon);
    const int minutes = digitsAt(time, colon + 1, 2);
    const int secs = withSeconds ? digitsAt(time, colon + 4, 2) : 0;
    const QTime clock(hours, minutes, secs);
    return ServiceDate{QDate(year, month, day), clock};
}

void putTwoDigits(QChar *&out, int value)
{
    *out++ = QLatin1Char(char('0' + value / 10 % 10));
    *out++ = QLatin1Char(char('0' + value % 10));
}

constexpr int kShortDateLength = 14;

// "mm/dd/yy hh:mm", written by hand into `out`: this runs once per list line, and a
// locale's formatter costs more than the whole rest of the line.
void putShortDate(QChar *&out, const ServiceDate &d)
{
    putTwoDigits(out, d.date.month());
    *out++ = QLatin1Char('/');
    putTwoDigits(out, d.date.day());
    *out++ = QLatin1Char('/');
    putTwoDigits(out, d.date.year() % 100);
    *out++ = QLatin1Char(' ');
    putTwoDigits(out, d.time.hour());
    *out++ = QLatin1Char(':');
    putTwoDigits(out, d.time.minute());
}

// The text's first `width` characters, padded with blanks to `width`.
void putFitted(QChar *&out, QStringView text, int width)
{
    const qsizetype n = std::min<qsizetype>(text.size(), width);
    std::copy_n(text.data(), n, out);
    std::fill_n(out + n, width - n, QLatin1Char(' '));
    out += width;
}

QString fitted(const QString &text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

} // namespace

QString FormatMessageDate(const QString &text, int style)
{
    const ServiceDate parsed = parseServiceDate(text);
    if (!parsed.isValid())
        return text;
    if (style == 1) {
        QString out(kShortDateLength, Qt::Uninitialized);
        QChar *p = out.data();
        putShortDate(p, parsed);
        return out;
    }
    // UTC: a local daylight-saving gap must not move the time that is shown.
    const QDateTime when(parsed.date, parsed.time, Qt::UTC);
    if (style == 0) {
        // English whatever the desktop's language.
        static const QLocale english(QLocale::English, QLocale::UnitedStates);
        return english.toString(when, QStringLiteral("dddd, MMMM d, yyyy, h:mmAP"));
    }
    return QLocale::system().toString(when, QLocale::ShortFormat);
}

QString MessageListLine(bool unread, const QString &sender, const QString &subject, const QString &dateReceived)
{
    // Built in place, once per message of the inbox.
    const int subjectWidth = subject.isEmpty() ? 30 : 35;
    QString line(2 + 10 + 1 + subjectWidth + 1 + 15, Qt::Uninitialized);
    QChar *p = line.data();
    *p++ = QLatin1Char(unread ? '*' : ' ');
    *p++ = QLatin1Char(' ');
    putFitted(p, sender, 10);
    *p++ = QLatin1Char('\t');
    putFitted(p, subject, subjectWidth);
    *p++ = QLatin1Char('\t');
    const ServiceDate parsed = parseServiceDate(dateReceived);
    if (parsed.isValid()) {
        putShortDate(p, parsed);
        std::fill_n(p, 15 - kShortDateLength, QLatin1Char(' '));
    } else {
        putFitted(p, dateReceived, 15); // shown as it came
    }
    return line;
}

QString MessageListHeading()
{
    return fitted(QStringLiteral("From"), 25) + fitted(QStringLiteral("Subject"), 35) + QStringLiteral("Date");
}

} // namespace Module1
