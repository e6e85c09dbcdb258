#pragma once
// The one place that knows the text layout of a received message's date as
// MapiMessages.MsgDateReceived gives it, "yyyy/MM/dd hh:mm" in local time: written
// here for every list line, and read back here by the mail windows' date display.

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTimeZone>

#include <limits>

namespace messaging {

// The service's layout: year in characters 1-4, month 6-7, day 9-10, and from 12 to
// the end the time as hours ":" minutes. Anything else gives an invalid value. Kept as
// numbers: a QDate works out its fields from a day number at every read.
struct ReceivedDate
{
    int year = 0, month = 0, day = 0;
    int hours = -1, minutes = -1, secs = -1;
    bool valid = false;
    bool isValid() const { return valid; }
    QDate date() const { return QDate(year, month, day); }
    QTime time() const { return QTime(hours, minutes, secs); }
};

// Reads the layout back (the list line, the viewer, the reply header and printing show
// it in their own styles). Hours may come without a leading zero; seconds are
// tolerated. Anything else gives an invalid value.
ReceivedDate parseReceivedDate(QStringView text);

// Writes received dates as text, one per list line. Holds the local zone and the last
// day written, so a whole inbox is written without asking the zone at every line.
class ReceivedDateWriter
{
public:
    // Reads the local zone again (once per fetch).
    void reset();
    // "yyyy/MM/dd hh:mm" of `received` (valid, any spec) in local time.
    QString text(const QDateTime &received);
    // The same date as a value, exactly what parseReceivedDate gives for text(received);
    // invalid where that text does not read back (a year outside 1-9999).
    ReceivedDate value(const QDateTime &received);

private:
    int localOffset(const QDateTime &received);
    // `received` in local time as a day number (days since 1970-01-01) and the
    // milliseconds into that day; false where the day arithmetic cannot hold it.
    bool localDay(const QDateTime &received, qint64 &day, int &msOfDay);
    // Makes `day` the last day written; false for a year outside the fixed layout.
    bool useDay(qint64 day);

    // The local zone read once per fetch: converting through Qt::LocalTime asks the C
    // library, which checks the zone file on disk at every call.
    QTimeZone m_zone;
    // The zone's offset over [m_offsetFrom, m_offsetUntil) in ms since the epoch: asking
    // the zone costs more than the rest of a list line, and the offset only changes at
    // a transition.
    qint64 m_offsetFrom = 0;
    qint64 m_offsetUntil = 0;
    int m_offsetSecs = 0;
    // The last day written, "yyyy/MM/dd ", as an inbox holds runs of the same day.
    qint64 m_lastDay = std::numeric_limits<qint64>::min();
    int m_lastYear = 0, m_lastMonth = 0, m_lastDayOfMonth = 0;
    char m_dayText[11] = {};
};

} // namespace messaging
