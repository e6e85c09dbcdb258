#pragma once
// The floor for the listing benchmark: a minimal IMAP reader over QSslSocket that signs
// on, selects the inbox, sends the list FETCH and only counts the FETCH responses.

#include <QElapsedTimer>
#include <QString>

struct RawImapResult
{
    bool ok = false;
    qint64 responses = 0;
    qint64 listedNs = 0; // from the clock's start until the FETCH's tagged OK
    QString error;
};

// The items each request asks for: what the list fetched before (the floor of record), and
// the few header fields it fetches now.
inline constexpr const char *kWideListItems = "UID FLAGS INTERNALDATE RFC822.SIZE ENVELOPE BODYSTRUCTURE";
inline constexpr const char *kNarrowListItems =
    "UID FLAGS INTERNALDATE RFC822.SIZE BODY.PEEK[HEADER.FIELDS (FROM SUBJECT CONTENT-TYPE CONTENT-DISPOSITION)]";

RawImapResult rawImapList(const QString &host, quint16 port, const QString &caFile, const QString &user,
                          const QString &password, const QElapsedTimer &clock, const char *items = kWideListItems);
