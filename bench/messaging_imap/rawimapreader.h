#pragma once
// The floors of the IMAP benchmarks: a minimal IMAP reader over QSslSocket that signs on,
// selects the inbox, sends commands and only reads past the answers (counting FETCH
// responses and literal bytes).

#include <QByteArray>
#include <QElapsedTimer>
#include <QSslSocket>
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

// A signed-on, selected session that sends one command at a time and skips its answers.
class RawImapSession
{
public:
    bool open(const QString &host, quint16 port, const QString &caFile, const QString &user, const QString &password);
    // Sends the command and reads to its tagged answer; counts untagged FETCH responses
    // into `fetches` when given. False on NO, BAD or a lost connection (see error()).
    bool command(const QByteArray &text, qint64 *fetches = nullptr);
    // Bytes of literals read since the session opened.
    qint64 literalBytes() const { return m_literalBytes; }
    QString error() const { return m_error; }

private:
    bool next(QByteArray &firstLine);
    bool fill();

    QSslSocket m_socket;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    int m_tag = 0;
    qint64 m_literalBytes = 0;
    QString m_error;
};
