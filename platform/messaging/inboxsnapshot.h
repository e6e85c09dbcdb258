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
    // A row's recipients, fetched after the list.
    void setRecipients(int row, QList<Recipient> recipients);

    // MsgDateReceived of a row; empty for a message without a date.
    QString dateText(int row);
    // The same date as a value (what parseReceivedDate gives for dateText); invalid
    // for a message without a date and where the text does not read back.
    ReceivedDate dateValue(int row);

    // Bodies by Envelope::identity(): a UID alone may name another message after the
    // mailbox was made anew on the server.
    const MessageContent *cachedContent(const QString &identity) const;
    const MessageContent &keepContent(const QString &identity, MessageContent content);

private:
    QList<Envelope> m_rows;
    QList<QString> m_dateTexts; // per row, null until first read
    ReceivedDateWriter m_dates;
    QHash<QString, MessageContent> m_contents;
};

} // namespace messaging
