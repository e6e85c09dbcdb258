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

    // The cached rows of this mailbox, in UID order; empty when none are cached or when the
    // server's UIDVALIDITY changed (the UIDs then mean other messages). A damaged record
    // or file is dropped, so the next store writes a good one.
    QList<Envelope> load(const QString &mailbox, quint32 uidValidity);
    bool store(const QString &mailbox, quint32 uidValidity, const QList<Envelope> &rows);

private:
    bool ensureOpen();
    bool openOnce();
    void dropFile();

    QString m_path;
    sql::Database m_db;
    bool m_broken = false;
};

} // namespace messaging
