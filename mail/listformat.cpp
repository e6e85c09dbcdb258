#include "mail/listformat.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cstring>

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
        value = value * 10 + (c.unicode() - u'0'); // a digit, checked above
    }
    return value;
}

// The service's layout: year in characters 1-4, month 6-7, day 9-10, and from 12 to
// the end the time as hours ":" minutes. Anything else gives an invalid value. Kept as
// numbers: a QDate works out its fields from a day number at every read.
struct ServiceDate
{
    int year = 0, month = 0, day = 0;
    int hours = -1, minutes = -1, secs = -1;
    bool valid = false;
    bool isValid() const { return valid; }
    QDate date() const { return QDate(year, month, day); }
    QTime time() const { return QTime(hours, minutes, secs); }
};

// As QDate::isValid and QTime::isValid for the four-digit years of the layout, inline:
// this runs once per list line.
bool validParts(const ServiceDate &d)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    const bool leap = d.year % 4 == 0 && (d.year % 100 != 0 || d.year % 400 == 0);
    if (d.day > kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0))
        return false;
    return d.hours >= 0 && d.hours < 24 && d.minutes >= 0 && d.minutes < 60 && d.secs >= 0 && d.secs < 60;
}

ServiceDate parseServiceDate(QStringView text)
{
    ServiceDate d;
    d.year = digitsAt(text, 0, 4);
    d.month = digitsAt(text, 5, 2);
    d.day = digitsAt(text, 8, 2);
    if (d.year < 0 || d.month < 0 || d.day < 0 || text.size() < 12)
        return {};
    // The service's own "hh:mm" at 12-16, as every list line has it.
    if (text.size() == 16 && text.at(13) == QLatin1Char(':')) {
        d.hours = digitsAt(text, 11, 2);
        d.minutes = digitsAt(text, 14, 2);
        d.secs = 0;
        if (d.hours >= 0 && d.minutes >= 0) {
            d.valid = validParts(d);
            return d.valid ? d : ServiceDate{};
        }
    }
    // Hours may come without a leading zero; seconds are tolerated. Parsed by hand:
    // this runs once per list line.
    const QStringView time = text.mid(11).trimmed();
    qsizetype colon = -1;
    for (qsizetype i = 0; i < time.size(); ++i)
        if (time.at(i) == QLatin1Char(':')) {
            colon = i;
            break;
        }
    const bool withSeconds = time.size() == colon + 6 && time.at(colon + 3) == QLatin1Char(':');
    if (colon < 1 || colon > 2 || (time.size() != colon + 3 && !withSeconds))
        return {};
    d.hours = digitsAt(time, 0, int(colon));
    d.minutes = digitsAt(time, int(colon) + 1, 2);
    d.secs = withSeconds ? digitsAt(time, int(colon) + 4, 2) : 0;
    d.valid = validParts(d);
    return d;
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
