#include "platform/messaging/inboxsnapshot.h"

namespace messaging {

void InboxSnapshot::replace(QList<Envelope> rows)
{
    QHash<quint32, MessageContent> kept;
    for (const Envelope &e : std::as_const(rows))
        if (auto it = m_contents.constFind(e.uid); it != m_contents.cend())
            kept.insert(e.uid, *it);
    m_rows = std::move(rows);
    m_dateTexts = QList<QString>(m_rows.size());
    m_dates.reset();
    m_contents = std::move(kept);
}

void InboxSnapshot::removeAt(int row)
{
    m_contents.remove(m_rows.at(row).uid);
    m_rows.removeAt(row);
    m_dateTexts.removeAt(row);
}

void InboxSnapshot::clear()
{
    m_rows.clear();
    m_dateTexts.clear();
    m_contents.clear();
}

QString InboxSnapshot::dateText(int row)
{
    // List building reads this for every row: written once per row, without a pattern.
    QString &text = m_dateTexts[row];
    if (text.isNull()) {
        const QDateTime &received = m_rows.at(row).received;
        text = received.isValid() ? m_dates.text(received) : QStringLiteral("");
    }
    return text;
}

const MessageContent *InboxSnapshot::cachedContent(quint32 uid) const
{
    auto it = m_contents.constFind(uid);
    return it != m_contents.cend() ? &*it : nullptr;
}

const MessageContent &InboxSnapshot::keepContent(quint32 uid, MessageContent content)
{
    return *m_contents.insert(uid, std::move(content));
}

} // namespace messaging
