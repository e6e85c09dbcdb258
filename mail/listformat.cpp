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
QDateTime parseServiceDate(const QString &text)
{
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    if (year < 0 || month < 0 || day < 0 || text.size() < 12)
        return {};
    // Hours may come without a leading zero; seconds are tolerated.
    const QString time = text.mid(11).trimmed();
    QTime clock = QTime::fromString(time, QStringLiteral("H:mm"));
    if (!clock.isValid())
        clock = QTime::fromString(time, QStringLiteral("H:mm:ss"));
    const QDate date(year, month, day);
    if (!date.isValid() || !clock.isValid())
        return {};
    // UTC: a local daylight-saving gap must not move the time that is shown.
    return QDateTime(date, clock, Qt::UTC);
}

QString fitted(const QString &text, int width) { return text.leftJustified(width, QLatin1Char(' '), true); }

} // namespace

QString FormatMessageDate(const QString &text, int style)
{
    const QDateTime when = parseServiceDate(text);
    if (!when.isValid())
        return text;
    // The two fixed styles are English whatever the desktop's language.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    switch (style) {
    case 0:
        return english.toString(when, QStringLiteral("dddd, MMMM d, yyyy, h:mmAP"));
    case 1:
        return english.toString(when, QStringLiteral("MM/dd/yy HH:mm"));
    default:
        return QLocale::system().toString(when, QLocale::ShortFormat);
    }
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
