#pragma once
// The inbox as the last fetch delivered it, row by row in arrival order, with the
// received dates as text (written on first read) and the bodies read so far.

#include "platform/messaging/receiveddate.h"
#include "platform/messaging/values.h"

#include <QHash>
#include <QList>

namespace messaging {

class InboxSnapshot
{
public:
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Envelope &at(int row) const { return m_rows.at(row); }

    // Takes a new list; bodies of messages still in it stay cached.
    void replace(QList<Envelope> rows);
    // Removes one row and its cached body; later rows move down one place.
    void removeAt(int row);
    void clear();

    // MsgDateReceived of a row; empty for a message without a date.
    QString dateText(int row);

    const MessageContent *cachedContent(quint32 uid) const;
    const MessageContent &keepContent(quint32 uid, MessageContent content);

private:
    QList<Envelope> m_rows;
    QList<QString> m_dateTexts; // per row, null until first read
    ReceivedDateWriter m_dates;
    QHash<quint32, MessageContent> m_contents;
};

} // namespace messaging
