#include "platform/messaging/receiveddate.h"

#include <algorithm>

namespace messaging {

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

QString ReceivedDateWriter::text(const QDateTime &received)
{
    constexpr qint64 kDayMs = 86'400'000;
    const qint64 local = received.toMSecsSinceEpoch() + qint64(localOffset(received)) * 1000;
    const qint64 day = local >= 0 ? local / kDayMs : -((-local + kDayMs - 1) / kDayMs);
    const int msOfDay = int(local - day * kDayMs);
    if (day != m_lastDay) {
        const QDate date = QDate::fromJulianDay(day + 2440588); // 1970-01-01
        int y = 0, m = 0, d = 0;
        date.getDate(&y, &m, &d);
        if (y < 0 || y > 9999) // outside the fixed layout: the general formatter
            return QString::asprintf("%04d/%02d/%02d %02d:%02d", y, m, d, msOfDay / 3'600'000,
                                     msOfDay / 60'000 % 60);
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

} // namespace messaging
