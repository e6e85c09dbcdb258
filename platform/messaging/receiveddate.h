#pragma once
// The text layout of a received message's date as MapiMessages.MsgDateReceived gives
// it: "yyyy/MM/dd hh:mm" in local time.

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <limits>

namespace messaging {

// Writes received dates as text, one per list line. Holds the local zone and the last
// day written, so a whole inbox is written without asking the zone at every line.
class ReceivedDateWriter
{
public:
    // Reads the local zone again (once per fetch).
    void reset();
    // "yyyy/MM/dd hh:mm" of `received` (valid, any spec) in local time.
    QString text(const QDateTime &received);

private:
    int localOffset(const QDateTime &received);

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
    char m_dayText[11] = {};
};

} // namespace messaging
