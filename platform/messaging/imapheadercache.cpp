#include "platform/messaging/imapheadercache.h"

#include <QFile>
#include <QHash>

#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace messaging {

namespace {

// Bumped whenever the serialised layout of a row changes.
constexpr quint32 kFormat = 3;
constexpr quint32 kNullString = 0xffffffffu;
constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();

// The layout, native byte order and 4-byte aligned throughout, read in one pass without
// a stream: the format; a table of the distinct strings (a sender's name and address
// recur across a mailbox and are made once, then shared); the rows, whose strings are
// indexes into the table.
class Writer
{
public:
    template <class T> void put(T value) { m_bytes.append(reinterpret_cast<const char *>(&value), sizeof value); }
    quint32 index(const QString &text)
    {
        if (text.isNull())
            return kNullString;
        if (auto known = m_index.constFind(text); known != m_index.cend())
            return *known;
        const quint32 at = quint32(m_strings.size());
        m_index.insert(text, at);
        m_strings.append(text);
        return at;
    }
    QByteArray take() { return std::exchange(m_bytes, QByteArray()); }
    QByteArray finish(const QByteArray &rows)
    {
        QByteArray out;
        m_bytes.swap(out);
        put(kFormat);
        put(quint32(m_strings.size()));
        for (const QString &text : std::as_const(m_strings)) {
            put(quint32(text.size()));
            m_bytes.append(reinterpret_cast<const char *>(text.constData()), text.size() * 2);
            if (text.size() % 2)
                m_bytes.append(2, '\0');
        }
        m_bytes.append(rows);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    QHash<QString, quint32> m_index;
    QList<QString> m_strings;
};

QByteArray serialise(const QList<Envelope> &rows)
{
    Writer strings;
    Writer body;
    body.put(quint32(rows.size()));
    for (const Envelope &r : rows) {
        body.put(r.uid);
        body.put(quint32((r.unread ? 1 : 0) | (r.hasAttachments ? 2 : 0) | (r.recipientsLoaded ? 4 : 0)));
        body.put(r.received.isValid() ? r.received.toMSecsSinceEpoch() : kNoDate);
        body.put(qint64(r.size));
        body.put(strings.index(r.from.name));
        body.put(strings.index(r.from.address));
        body.put(strings.index(r.subject));
        body.put(quint32(r.recipients.size()));
        for (const Recipient &p : r.recipients) {
            body.put(quint32(p.type));
            body.put(strings.index(p.name));
            body.put(strings.index(p.address));
        }
    }
    return strings.finish(body.take());
}

class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : m_at(bytes.constData()), m_end(bytes.constData() + bytes.size()) {}
    bool ok() const { return m_ok; }
    template <class T> T get()
    {
        T value{};
        if (m_end - m_at < qsizetype(sizeof value)) {
            m_ok = false;
            return value;
        }
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    QString text(quint32 length)
    {
        const qsizetype bytes = (qsizetype(length) * 2 + 3) & ~qsizetype(3);
        if (m_end - m_at < bytes) {
            m_ok = false;
            return {};
        }
        QString out(reinterpret_cast<const QChar *>(m_at), length);
        m_at += bytes;
        return out;
    }
    qsizetype left() const { return m_end - m_at; }

private:
    const char *m_at;
    const char *m_end;
    bool m_ok = true;
};

// Empty when the record is damaged (which is not the same as an empty list).
std::optional<QList<Envelope>> deserialise(const QByteArray &bytes)
{
    Reader in(bytes);
    if (in.get<quint32>() != kFormat)
        return std::nullopt;
    const quint32 stringCount = in.get<quint32>();
    if (!in.ok() || stringCount > quint64(in.left()) / 4)
        return std::nullopt;
    QList<QString> table;
    table.reserve(stringCount);
    for (quint32 i = 0; i < stringCount && in.ok(); ++i)
        table.append(in.text(in.get<quint32>()));
    auto string = [&](quint32 index, bool &good) {
        if (index == kNullString)
            return QString();
        if (index >= quint32(table.size())) {
            good = false;
            return QString();
        }
        return table.at(index);
    };
    const quint32 count = in.get<quint32>();
    if (!in.ok() || count > quint64(in.left()) / 40)
        return std::nullopt;
    QList<Envelope> rows(count);
    bool good = true;
    for (Envelope &r : rows) {
        r.uid = in.get<quint32>();
        const quint32 flags = in.get<quint32>();
        r.unread = flags & 1;
        r.hasAttachments = flags & 2;
        r.recipientsLoaded = flags & 4;
        const qint64 received = in.get<qint64>();
        if (received != kNoDate)
            r.received = QDateTime::fromMSecsSinceEpoch(received, Qt::UTC);
        r.size = in.get<qint64>();
        r.from.name = string(in.get<quint32>(), good);
        r.from.address = string(in.get<quint32>(), good);
        r.subject = string(in.get<quint32>(), good);
        const quint32 recipients = in.get<quint32>();
        if (!in.ok() || !good || recipients > quint64(in.left()) / 12)
            return std::nullopt;
        r.recipients.reserve(recipients);
        for (quint32 k = 0; k < recipients; ++k) {
            Recipient p;
            p.type = static_cast<RecipientType>(in.get<quint32>());
            p.name = string(in.get<quint32>(), good);
            p.address = string(in.get<quint32>(), good);
            r.recipients.append(std::move(p));
        }
    }
    if (!in.ok() || !good || in.left() != 0)
        return std::nullopt;
    return rows;
}

} // namespace

bool ImapHeaderCache::openOnce()
{
    return m_db.open(m_path)
        && m_db.exec("DROP TABLE IF EXISTS inbox_cache") // an older layout, without the modification sequence
        && m_db.exec("CREATE TABLE IF NOT EXISTS inbox_list (mailbox TEXT PRIMARY KEY, uidvalidity INTEGER NOT NULL,"
                     " highestmodseq INTEGER NOT NULL, rows BLOB NOT NULL)");
}

void ImapHeaderCache::dropFile()
{
    m_db = sql::Database();
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(m_path + QLatin1String(suffix));
}

bool ImapHeaderCache::ensureOpen()
{
    if (m_db.isOpen())
        return true;
    if (m_broken || m_path.isEmpty())
        return false;
    if (!openOnce()) {
        // A damaged file would fail the same way at every sign-on: it only ever holds
        // a copy of the server's list, so it is dropped and made anew.
        dropFile();
        if (!openOnce()) {
            m_db = sql::Database();
            m_broken = true; // the cache is an optimisation: work on without it
            return false;
        }
    }
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

ImapHeaderCache::~ImapHeaderCache() { settlePrefetch(); }

void ImapHeaderCache::settlePrefetch()
{
    if (m_prefetch.valid())
        m_prefetch.wait();
}

ImapHeaderCache::Record ImapHeaderCache::read(const QString &mailbox)
{
    Record record;
    if (!ensureOpen())
        return record;
    sql::Statement select = m_db.prepare("SELECT uidvalidity, highestmodseq, rows FROM inbox_list WHERE mailbox = ?");
    if (!select.valid())
        return record;
    select.bind(1, mailbox);
    if (!select.step()) {
        record.unreadable = select.failed(); // a file whose pages are damaged opens but fails to read
        return record;
    }
    record.found = true;
    record.uidValidity = select.int64(0);
    record.highestModSeq = quint64(select.int64(1));
    try {
        record.rows = deserialise(select.blob(2));
    } catch (...) {
        record.rows.reset(); // e.g. a length field that asks for more memory than there is
    }
    return record;
}

void ImapHeaderCache::prefetch(const QString &mailbox)
{
    settlePrefetch();
    m_prefetchedMailbox = mailbox;
    try {
        m_prefetch = std::async(std::launch::async, [this, mailbox] { return read(mailbox); });
    } catch (const std::system_error &) {
        m_prefetchedMailbox.clear(); // no thread to spare: the load reads it itself
    }
}

ImapHeaderCache::Entry ImapHeaderCache::load(const QString &mailbox, quint32 uidValidity)
{
    Record record;
    if (m_prefetch.valid()) {
        record = m_prefetch.get();
        if (std::exchange(m_prefetchedMailbox, QString()) != mailbox)
            record = read(mailbox);
    } else {
        record = read(mailbox);
    }
    if (record.unreadable) {
        dropFile();
        return {};
    }
    if (!record.found)
        return {};
    if (record.uidValidity != qint64(uidValidity) || !record.rows) {
        // A damaged record, or one of a mailbox made anew (its UIDs name nothing now), is
        // no cache at all: dropped, and the caller fetches everything.
        sql::Statement drop = m_db.prepare("DELETE FROM inbox_list WHERE mailbox = ?");
        if (drop.valid()) {
            drop.bind(1, mailbox);
            drop.step();
        }
        return {};
    }
    return Entry{std::move(*record.rows), record.highestModSeq};
}

bool ImapHeaderCache::store(const QString &mailbox, quint32 uidValidity, const QList<Envelope> &rows,
                            quint64 highestModSeq)
{
    settlePrefetch();
    if (!ensureOpen())
        return false;
    sql::Statement insert = m_db.prepare(
        "INSERT OR REPLACE INTO inbox_list (mailbox, uidvalidity, highestmodseq, rows) VALUES (?, ?, ?, ?)");
    if (!insert.valid())
        return false;
    insert.bind(1, mailbox).bind(2, qint64(uidValidity)).bind(3, qint64(highestModSeq)).bind(4, serialise(rows));
    insert.step();
    return insert.done() && !insert.failed();
}

} // namespace messaging
