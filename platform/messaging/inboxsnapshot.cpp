/*
 * Holds the inbox rows alongside two caches: a per-row date text, written on first read, and
 * message bodies keyed by identity. replace, removeAt and clear keep m_dateTexts the same length
 * as m_rows, so one row index addresses both lists.
 */
#include "platform/messaging/inboxsnapshot.h"

namespace messaging {

void InboxSnapshot::replace(QList<Envelope> rows)
{
    // Only bodies whose identity is still in the new list carry over. For example, cached {A, B}
    // and new rows {B, C} keep {B} and drop A.
    QHash<QString, MessageContent> kept;
    for (const Envelope &e : std::as_const(rows))
        if (auto it = m_contents.constFind(e.identity()); it != m_contents.cend())
            kept.insert(e.identity(), *it);
    m_rows = std::move(rows);
    // Every date text becomes null again, so dateText writes each row afresh for the new list.
    m_dateTexts = QList<QString>(m_rows.size());
    m_dates.reset();
    m_contents = std::move(kept);
}

void InboxSnapshot::removeAt(int row)
{
    m_contents.remove(m_rows.at(row).identity());
    m_rows.removeAt(row);
    m_dateTexts.removeAt(row);
}

void InboxSnapshot::clear()
{
    m_rows.clear();
    m_dateTexts.clear();
    m_contents.clear();
}

void InboxSnapshot::setRecipients(int row, QList<Recipient> recipients)
{
    Envelope &e = m_rows[row];
    e.recipients = std::move(recipients);
    e.recipientsLoaded = true;
}

QString InboxSnapshot::dateText(int row)
{
    // List building reads this for every row: written once per row, without a pattern.
    QString &text = m_dateTexts[row];
    // Null, not empty, marks a text that has not been written yet. A message without a date stores
    // "", which is not null, so it is also written only once.
    if (text.isNull()) {
        const QDateTime &received = m_rows.at(row).received;
        text = received.isValid() ? m_dates.text(received) : QStringLiteral("");
    }
    return text;
}

ReceivedDate InboxSnapshot::dateValue(int row)
{
    const QDateTime &received = m_rows.at(row).received;
    return received.isValid() ? m_dates.value(received) : ReceivedDate{};
}

const MessageContent *InboxSnapshot::cachedContent(const QString &identity) const
{
    auto it = m_contents.constFind(identity);
    return it != m_contents.cend() ? &*it : nullptr;
}

const MessageContent &InboxSnapshot::keepContent(const QString &identity, MessageContent content)
{
    return *m_contents.insert(identity, std::move(content));
}

} // namespace messaging
