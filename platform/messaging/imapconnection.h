#pragma once
// Opening an IMAP session: connect, TLS or STARTTLS, LOGIN, SELECT INBOX. One outcome:
// a session that is signed on with the inbox selected, or an error and nothing kept;
// a half-open session never reaches the engine. Runs on the session's worker thread;
// only SocketCanceller is touched from the GUI thread.

#include "platform/messaging/profiles.h"
#include "platform/messaging/progress.h"
#include "platform/messaging/result.h"

#include <atomic>
#include <memory>
#include <mutex>

struct mailimap;

namespace messaging {

struct ImapFree
{
    void operator()(mailimap *m) const;
};
using ImapPtr = std::unique_ptr<mailimap, ImapFree>;

// Owns the socket a session reads from, so that Cancel on the GUI thread can shut it
// down and end a blocking libetpan read or TLS handshake at once. libetpan gets a
// duplicate of the descriptor and closes that; ours is closed here, under the lock, so
// a cancel never reaches a descriptor number that was reused meanwhile.
class SocketCanceller
{
public:
    ~SocketCanceller() { release(); }
    void attach(int fd);
    // Closes our descriptor (the session's own copy lives on until libetpan frees it).
    void release();
    // Any thread: shuts the socket down; reads and writes on it fail from now on.
    void cancel();

private:
    std::mutex m_mutex;
    int m_fd = -1;
};

class ImapConnection
{
public:
    // timeoutSeconds bounds connect and every read and write.
    // nestingTripped (optional) is set when the stream refuses a too deeply nested
    // response (imapnestingguard.h), for the engine's error text.
    ImapConnection(const Profile &profile, int timeoutSeconds, std::shared_ptr<SocketCanceller> canceller,
                   std::atomic_bool *nestingTripped = nullptr);

    // highestModSeq, when given, asks for quick resynchronisation: where the server offers
    // QRESYNC it is enabled and the inbox selected with CONDSTORE, and the inbox's
    // HIGHESTMODSEQ lands there (0 where the server offers no such thing).
    Result<ImapPtr> open(const QString &password, Progress &progress, quint64 *highestModSeq = nullptr);

    // How long a server may stay silent before its greeting is taken as missing.
    static int greetingWaitSeconds(int timeoutSeconds);

private:
    Result<int> connectSocket(Progress &progress);
    Status awaitGreeting(int fd, Progress &progress);
    Status startTls(mailimap *session, Progress &progress);
    Status verifyPeer(mailimap *session);
    EngineError failure(mailimap *session, int rc, const QString &what, Progress &progress) const;

    const Profile &m_profile;
    int m_timeout;
    std::shared_ptr<SocketCanceller> m_canceller;
    std::atomic_bool *m_nestingTripped;
};

// Where the session has QRESYNC enabled: SELECT (CONDSTORE) and the HIGHESTMODSEQ; else a
// plain SELECT and 0. A libetpan return code.
int selectInbox(mailimap *session, bool qresync, quint64 &highestModSeq);
// ENABLE QRESYNC where the server offers it; whether it is on.
bool enableQresync(mailimap *session);

// The error of an action the user cancelled.
EngineError cancelledError();

// Whether a libetpan return code means the stream can no longer be used.
bool imapStreamBroken(int rc);
// The error for a failed libetpan call made while `what`, naming the server `host` and
// quoting the server's own text where it sent one.
EngineError imapError(const mailimap *session, int rc, const QString &what, const QString &host);

} // namespace messaging
