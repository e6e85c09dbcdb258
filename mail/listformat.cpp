#include "mail/listformat.h"

#include <QDateTime>
#include <QLocale>

namespace Module1 {

namespace {

// Reads exactly `count` decimal digits at `from`; -1 when any is missing.
int digitsAt(const QString &text, int from, int count)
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

ServiceDate parseServiceDate(const QString &text)
{
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || text.size() < 12)
        return {};
    // Hours may come without a leading zero; seconds are tolerated. Parsed by hand:
    // this runs once per list line.
    const QString time = text.mid(11).trimmed();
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

QString fitted(const QString &text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

} // namespace

QString FormatMessageDate(const QString &text, int style)
{
    const ServiceDate parsed = parseServiceDate(text);
    if (!parsed.isValid())
        return text;
    if (style == 1) {
        // Written by hand: this runs once per list line, and a locale's formatter
        // costs more than the whole rest of the line.
        QString out(14, Qt::Uninitialized);
        QChar *p = out.data();
        putTwoDigits(p, parsed.date.month());
        *p++ = QLatin1Char('/');
        putTwoDigits(p, parsed.date.day());
        *p++ = QLatin1Char('/');
        putTwoDigits(p, parsed.date.year() % 100);
        *p++ = QLatin1Char(' ');
        putTwoDigits(p, parsed.time.hour());
        *p++ = QLatin1Char(':');
        putTwoDigits(p, parsed.time.minute());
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
    QString line;
    line.reserve(2 + 10 + 1 + 35 + 1 + 15);
    line += unread ? QStringLiteral("* ") : QStringLiteral("  ");
    line += fitted(sender, 10);
    line += QLatin1Char('\t');
    line += subject.isEmpty() ? QString(30, QLatin1Char(' ')) : fitted(subject, 35);
    line += QLatin1Char('\t');
    line += fitted(FormatMessageDate(dateReceived, 1), 15);
    return line;
}

QString MessageListHeading()
{
    return fitted(QStringLiteral("From"), 25) + fitted(QStringLiteral("Subject"), 35) + QStringLiteral("Date");
}

} // namespace Module1
