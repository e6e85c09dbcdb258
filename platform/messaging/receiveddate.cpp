#include "platform/messaging/receiveddate.h"

#include <QtNumeric>

#include <algorithm>

namespace messaging {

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

// As QDate::isValid and QTime::isValid for the four-digit years of the layout, inline:
// this runs once per list line.
bool validParts(const ReceivedDate &d)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1)
        return false;
    const bool leap = d.year % 4 == 0 && (d.year % 100 != 0 || d.year % 400 == 0);
    if (d.day > kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0))
        return false;
    return d.hours >= 0 && d.hours < 24 && d.minutes >= 0 && d.minutes < 60 && d.secs >= 0 && d.secs < 60;
}

} // namespace

ReceivedDate parseReceivedDate(QStringView text)
{
    ReceivedDate d;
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
            return d.valid ? d : ReceivedDate{};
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

void ReceivedDateWriter::reset()
{
    m_zone = QTimeZone::systemTimeZone();
    m_offsetFrom = m_offsetUntil = 0; // empty: asked again
    m_lastDay = std::numeric_limits<qint64>::min();
}

int ReceivedDateWriter::localOffset(const QDateTime &received)
{
    if (!m_zone.isValid())
        return received.toLocalTime().offsetFromUtc();
    const qint64 at = received.toMSecsSinceEpoch();
    if (at >= m_offsetFrom && at < m_offsetUntil)
        return m_offsetSecs;
    m_offsetSecs = m_zone.offsetFromUtc(received);
    if (m_zone.hasTransitions()) {
        // The transition at or before `at`, and the first after it; none: unbounded.
        const QDateTime before = m_zone.previousTransition(received.addMSecs(1)).atUtc;
        const QDateTime after = m_zone.nextTransition(received).atUtc;
        m_offsetFrom = before.isValid() ? before.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        m_offsetUntil = after.isValid() ? after.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        if (m_offsetFrom > at || m_offsetUntil <= at)
            m_offsetFrom = m_offsetUntil = 0; // not trusted: ask every time
    } else {
        m_offsetFrom = m_offsetUntil = 0;
    }
    return m_offsetSecs;
}

bool ReceivedDateWriter::localDay(const QDateTime &received, qint64 &day, int &msOfDay)
{
    constexpr qint64 kDayMs = 86'400'000;
    // A store file may hold any number: instants the day arithmetic cannot hold are
    // left to Qt's own formatter.
    qint64 local = 0;
    if (qAddOverflow(received.toMSecsSinceEpoch(), qint64(localOffset(received)) * 1000, &local)
        || local <= std::numeric_limits<qint64>::min() + kDayMs)
        return false;
    day = local >= 0 ? local / kDayMs : -((-local + kDayMs - 1) / kDayMs);
    msOfDay = int(local - day * kDayMs);
    return true;
}

bool ReceivedDateWriter::useDay(qint64 day)
{
    if (day == m_lastDay)
        return true;
    const QDate date = QDate::fromJulianDay(day + 2440588); // 1970-01-01
    int y = 0, m = 0, d = 0;
    date.getDate(&y, &m, &d);
    if (y < 0 || y > 9999)
        return false;
    m_dayText[0] = char('0' + y / 1000);
    m_dayText[1] = char('0' + y / 100 % 10);
    m_dayText[2] = char('0' + y / 10 % 10);
    m_dayText[3] = char('0' + y % 10);
    m_dayText[4] = '/';
    m_dayText[5] = char('0' + m / 10);
    m_dayText[6] = char('0' + m % 10);
    m_dayText[7] = '/';
    m_dayText[8] = char('0' + d / 10);
    m_dayText[9] = char('0' + d % 10);
    m_dayText[10] = ' ';
    m_lastDay = day;
    m_lastYear = y;
    m_lastMonth = m;
    m_lastDayOfMonth = d;
    return true;
}

QString ReceivedDateWriter::text(const QDateTime &received)
{
    qint64 day = 0;
    int msOfDay = 0;
    if (!localDay(received, day, msOfDay))
        return received.toLocalTime().toString(QStringLiteral("yyyy/MM/dd hh:mm"));
    if (!useDay(day)) { // outside the fixed layout: the general formatter
        int y = 0, m = 0, d = 0;
        QDate::fromJulianDay(day + 2440588).getDate(&y, &m, &d);
        return QString::asprintf("%04d/%02d/%02d %02d:%02d", y, m, d, msOfDay / 3'600'000, msOfDay / 60'000 % 60);
    }
    const int hour = msOfDay / 3'600'000;
    const int minute = msOfDay / 60'000 % 60;
    QString text(16, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    std::copy_n(m_dayText, 11, out);
    out[11] = char16_t('0' + hour / 10);
    out[12] = char16_t('0' + hour % 10);
    out[13] = u':';
    out[14] = char16_t('0' + minute / 10);
    out[15] = char16_t('0' + minute % 10);
    return text;
}

ReceivedDate ReceivedDateWriter::value(const QDateTime &received)
{
    qint64 day = 0;
    int msOfDay = 0;
    // Year 0 is written as "0000", which does not read back.
    if (!localDay(received, day, msOfDay) || !useDay(day) || m_lastYear < 1)
        return {};
    ReceivedDate d;
    d.year = m_lastYear;
    d.month = m_lastMonth;
    d.day = m_lastDayOfMonth;
    d.hours = msOfDay / 3'600'000;
    d.minutes = msOfDay / 60'000 % 60;
    d.secs = 0;
    d.valid = true;
    return d;
}

} // namespace messaging
