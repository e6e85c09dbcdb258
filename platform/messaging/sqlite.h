#pragma once
// A thin owner for SQLite handles: every statement is prepared and bound, never built
// from text. One Database per thread.

#include <QByteArray>
#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace messaging::sql {

struct CloseDb { void operator()(sqlite3 *db) const; };
struct FinalizeStmt { void operator()(sqlite3_stmt *s) const; };

class Statement
{
public:
    Statement() = default;
    explicit Statement(sqlite3_stmt *s) : m_stmt(s) {}
    bool valid() const { return bool(m_stmt); }
    Statement &bind(int index, qint64 value);
    Statement &bind(int index, const QString &value);
    Statement &bind(int index, const QByteArray &blob);
    // true while a row is available; false at the end or on error (see error()).
    bool step();
    bool done() const { return m_done; }
    bool failed() const { return m_failed; }
    void reset();

    qint64 int64(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    sqlite3_stmt *handle() const { return m_stmt.get(); }

private:
    std::unique_ptr<sqlite3_stmt, FinalizeStmt> m_stmt;
    bool m_done = false;
    bool m_failed = false;
};

class Database
{
public:
    // Opens or creates the file; busy waits up to a few seconds when another
    // session's worker writes the same file.
    bool open(const QString &path);
    bool isOpen() const { return bool(m_db); }
    Statement prepare(const char *sql);
    // For fixed schema text only.
    bool exec(const char *sql);
    qint64 lastInsertId() const;
    QString errorText() const;

private:
    std::unique_ptr<sqlite3, CloseDb> m_db;
};

} // namespace messaging::sql
