/*
 * Owns raw SQLite handles through unique_ptr deleters, so a Database closes and a Statement
 * finalizes when it goes out of scope. Binds, step and reset tolerate an empty Statement: a failed
 * prepare yields one whose binds do nothing and whose step reports failure, so callers can check
 * failed() once.
 */
#include "platform/messaging/sqlite.h"

#include <sqlite3.h>

namespace messaging::sql {

void CloseDb::operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
void FinalizeStmt::operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }

Statement &Statement::bind(int index, qint64 value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt.get(), index, value);
    return *this;
}

Statement &Statement::bind(int index, const QString &value)
{
    if (m_stmt) {
        const QByteArray u = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, because the UTF-8 buffer u dies at
        // the end of this block.
        sqlite3_bind_text(m_stmt.get(), index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

Statement &Statement::bind(int index, const QByteArray &blob)
{
    if (m_stmt)
        sqlite3_bind_blob64(m_stmt.get(), index, blob.constData(), sqlite3_uint64(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

bool Statement::step()
{
    if (!m_stmt) {
        m_failed = true;
        return false;
    }
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    // Only SQLITE_DONE counts as a clean end; any other code, such as SQLITE_BUSY after the busy
    // timeout, sets failed().
    m_done = rc == SQLITE_DONE;
    m_failed = !m_done;
    return false;
}

void Statement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt.get());
        // Parameters go back to NULL, so a reused statement carries no values from its last run.
        sqlite3_clear_bindings(m_stmt.get());
    }
    m_done = m_failed = false;
}

// Column readers assume a statement whose step() just returned true.
qint64 Statement::int64(int column) const { return sqlite3_column_int64(m_stmt.get(), column); }

QString Statement::text(int column) const
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt.get(), column));
    // The text pointer is fetched before its byte count, and the length comes from that count, so
    // embedded NULs survive; an SQL NULL gives a null QString.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt.get(), column)) : QString();
}

QByteArray Statement::blob(int column) const
{
    const void *p = sqlite3_column_blob(m_stmt.get(), column);
    return p ? QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(m_stmt.get(), column)) : QByteArray();
}

bool Database::open(const QString &path)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is stored even when opening fails, because SQLite can allocate one on error; the
    // deleter then closes it.
    m_db.reset(db);
    if (rc != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(db, 5000);
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    return true;
}

Statement Database::prepare(const char *sqlText)
{
    sqlite3_stmt *s = nullptr;
    // Only the first statement in sqlText is compiled; on failure an empty Statement comes back
    // and errorText() gives the reason.
    if (!m_db || sqlite3_prepare_v2(m_db.get(), sqlText, -1, &s, nullptr) != SQLITE_OK)
        return Statement();
    return Statement(s);
}

bool Database::exec(const char *sqlText)
{
    return m_db && sqlite3_exec(m_db.get(), sqlText, nullptr, nullptr, nullptr) == SQLITE_OK;
}

qint64 Database::lastInsertId() const { return m_db ? sqlite3_last_insert_rowid(m_db.get()) : 0; }

QString Database::errorText() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db.get())) : QStringLiteral("the database is not open");
}

} // namespace messaging::sql
