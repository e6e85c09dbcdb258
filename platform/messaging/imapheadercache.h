#pragma once
// The IMAP engine's header cache: the last listed inbox of one account, so that a later
// sign-on fetches only flags for known messages and envelopes for new ones. One SQLite
// file per profile; the whole list is one record, replaced as a whole (a list is only
// ever needed whole). Used on the session's worker thread only.

#include "platform/messaging/values.h"
#include "platform/messaging/sqlite.h"

namespace messaging {

class ImapHeaderCache
{
public:
    explicit ImapHeaderCache(QString path) : m_path(std::move(path)) {}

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
    bool store(const QString &mailbox, quint32 uidValidity, const QList<Envelope> &rows, quint64 highestModSeq = 0);

private:
    bool ensureOpen();
    bool openOnce();
    void dropFile();

    QString m_path;
    sql::Database m_db;
    bool m_broken = false;
};

} // namespace messaging
