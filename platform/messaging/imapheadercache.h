#pragma once
// The IMAP engine's header cache: the last listed inbox of one account, so that a later
// sign-on fetches only flags for known messages and envelopes for new ones. One SQLite
// file per profile; the whole list is one record, replaced as a whole (a list is only
// ever needed whole). Used on the session's worker thread only; a prefetch reads on a
// thread of its own until the next call, which waits for it.

#include "platform/messaging/values.h"
#include "platform/messaging/sqlite.h"

#include <future>
#include <optional>

namespace messaging {

class ImapHeaderCache
{
public:
    explicit ImapHeaderCache(QString path) : m_path(std::move(path)) {}
    ~ImapHeaderCache();
    ImapHeaderCache(const ImapHeaderCache &) = delete;
    ImapHeaderCache &operator=(const ImapHeaderCache &) = delete;

    struct Entry
    {
        QList<Envelope> rows; // in UID order
        quint64 highestModSeq = 0; // the server's HIGHESTMODSEQ the rows were current at; 0: unknown
    };
    // The cached list of this mailbox; empty when none is cached or when the server's
    // UIDVALIDITY changed (the UIDs then mean other messages: the entry is dropped). A
    // damaged record or file is dropped, so the next store writes a good one. One
    // statement, one blob: read in a single pass.
    Entry load(const QString &mailbox, quint32 uidValidity);
    // Starts reading this mailbox's record in the background, so that the load after
    // the sign-on (whose UIDVALIDITY it checks) finds it read; a sign-on is mostly
    // waiting for the server.
    void prefetch(const QString &mailbox);
    bool store(const QString &mailbox, quint32 uidValidity, const QList<Envelope> &rows, quint64 highestModSeq = 0);

private:
    // A record as read, before its UIDVALIDITY is compared.
    struct Record
    {
        bool found = false;
        bool unreadable = false; // the file's pages failed to read
        qint64 uidValidity = 0;
        quint64 highestModSeq = 0;
        std::optional<QList<Envelope>> rows; // none: damaged
    };
    Record read(const QString &mailbox);
    void settlePrefetch();

    bool ensureOpen();
    bool openOnce();
    void dropFile();

    QString m_path;
    sql::Database m_db;
    bool m_broken = false;
    QString m_prefetchedMailbox;
    std::future<Record> m_prefetch;
};

} // namespace messaging
