#include "platform/messaging/imapheadercache.h"

#include <QDataStream>
#include <QFile>
#include <QIODevice>

#include <optional>

namespace messaging {

namespace {

// Bumped whenever the serialised layout of a row changes.
constexpr qint32 kFormat = 1;

QByteArray serialise(const QList<Envelope> &rows)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kFormat << qint64(rows.size());
    for (const Envelope &r : rows) {
        out << r.uid << r.unread << r.from.name << r.from.address << r.subject << r.received << r.size
            << r.hasAttachments << qint32(r.recipients.size());
        for (const Recipient &p : r.recipients)
            out << qint32(p.type) << p.name << p.address;
    }
    return bytes;
}

// Empty when the record is damaged (which is not the same as an empty list).
std::optional<QList<Envelope>> deserialise(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    qint32 format = 0;
    qint64 count = 0;
    in >> format >> count;
    if (format != kFormat || count < 0 || count > bytes.size())
        return std::nullopt;
    QList<Envelope> rows;
    rows.reserve(count);
    for (qint64 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        Envelope r;
        qint32 recipients = 0;
        in >> r.uid >> r.unread >> r.from.name >> r.from.address >> r.subject >> r.received >> r.size
            >> r.hasAttachments >> recipients;
        if (recipients < 0 || recipients > 100000)
            return std::nullopt;
        for (qint32 k = 0; k < recipients; ++k) {
            qint32 type = 0;
            Recipient p;
            in >> type >> p.name >> p.address;
            p.type = static_cast<RecipientType>(type);
            r.recipients.append(std::move(p));
        }
        rows.append(std::move(r));
    }
    if (in.status() != QDataStream::Ok || rows.size() != count)
        return std::nullopt;
    return rows;
}

} // namespace

bool ImapHeaderCache::openOnce()
{
    return m_db.open(m_path)
        && m_db.exec("CREATE TABLE IF NOT EXISTS inbox_cache (mailbox TEXT PRIMARY KEY, uidvalidity INTEGER NOT NULL,"
                     " rows BLOB NOT NULL)");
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

QList<Envelope> ImapHeaderCache::load(const QString &mailbox, quint32 uidValidity)
{
    if (!ensureOpen())
        return {};
    sql::Statement select = m_db.prepare("SELECT uidvalidity, rows FROM inbox_cache WHERE mailbox = ?");
    if (!select.valid())
        return {};
    select.bind(1, mailbox);
    if (!select.step()) {
        if (select.failed()) {
            // A file whose pages are damaged opens but fails to read.
            select = sql::Statement();
            dropFile();
        }
        return {};
    }
    if (select.int64(0) != qint64(uidValidity))
        return {};
    std::optional<QList<Envelope>> rows;
    try {
        rows = deserialise(select.blob(1));
    } catch (...) {
        rows.reset(); // e.g. a length field that asks for more memory than there is
    }
    if (!rows) {
        // A damaged record is no cache at all: dropped, and the caller fetches everything.
        select = sql::Statement();
        sql::Statement drop = m_db.prepare("DELETE FROM inbox_cache WHERE mailbox = ?");
        if (drop.valid()) {
            drop.bind(1, mailbox);
            drop.step();
        }
        return {};
    }
    return std::move(*rows);
}

bool ImapHeaderCache::store(const QString &mailbox, quint32 uidValidity, const QList<Envelope> &rows)
{
    if (!ensureOpen())
        return false;
    sql::Statement insert =
        m_db.prepare("INSERT OR REPLACE INTO inbox_cache (mailbox, uidvalidity, rows) VALUES (?, ?, ?)");
    if (!insert.valid())
        return false;
    insert.bind(1, mailbox).bind(2, qint64(uidValidity)).bind(3, serialise(rows));
    insert.step();
    return insert.done() && !insert.failed();
}

} // namespace messaging
