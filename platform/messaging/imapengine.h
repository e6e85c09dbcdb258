#pragma once
// The IMAP engine over libetpan: one session per engine, used only on the session's
// worker thread. TLS is checked here (tlschain.h), because libetpan checks nothing.

#include "platform/messaging/engine.h"
#include "platform/messaging/imapconnection.h"
#include "platform/messaging/profiles.h"

struct clist_s;
struct mailimap;
struct mailimap_fetch_type;
struct mailimap_set;

namespace messaging {

class ImapHeaderCache;

// A FETCH response list.
struct FetchListFree
{
    void operator()(clist_s *list) const;
};
using FetchListPtr = std::unique_ptr<clist_s, FetchListFree>;

class ImapEngine : public Engine
{
public:
    // timeoutSeconds bounds every network wait (connect, each read and write).
    explicit ImapEngine(Profile profile, int timeoutSeconds = kNetworkTimeoutSeconds);
    ~ImapEngine() override;

    Status open(const QString &password, Progress &progress) override;
    Status downloadNewMail(Progress &progress) override;
    Result<QList<Envelope>> listInbox(Progress &progress) override;
    Result<MessageContent> fetchMessage(quint32 uid, Progress &progress) override;
    Result<QByteArray> fetchAttachment(quint32 uid, const Attachment &attachment, Progress &progress) override;
    Status markRead(quint32 uid, Progress &progress) override;
    Status deleteMessage(quint32 uid, Progress &progress) override;
    Status send(const OutgoingMessage &message, Progress &progress) override;
    void close() override;

    // Whether the server offered UIDPLUS (delete then expunges only our message).
    bool hasUidPlus() const;
    // Keeps the listed inbox in this SQLite file between sessions (none by default).
    void setHeaderCacheFile(const QString &path);

    // Shortens every network wait from now on (tests of slow servers).
    void setTimeout(int seconds) { m_timeout = seconds; }

private:
    Status connectAndLogin(Progress &progress);
    Status ensureSession(Progress &progress);
    Status selectInbox();
    // UIDs name messages only under the UIDVALIDITY the list was made under.
    Status checkMailboxUnchanged();
    void dropSession();
    EngineError failure(int rc, const QString &what);
    // One UID FETCH of a single message.
    Result<FetchListPtr> fetchByUid(quint32 uid, mailimap_fetch_type *type, const QString &what);
    Result<bool> uidExists(quint32 uid);
    Status streamFetch(mailimap_set *set, bool envelopes, QList<Envelope> &rows, Progress &progress);
    void rememberList(quint32 validity, const QList<Envelope> &rows);
    QString cacheKey() const;

    Profile m_profile;
    int m_timeout;
    QString m_password; // kept in memory only, to reconnect and to send
    bool m_signedOn = false;
    bool m_freshlySelected = false; // the inbox was selected and nothing was listed since
    ImapPtr m_session;
    std::shared_ptr<SocketCanceller> m_canceller = std::make_shared<SocketCanceller>();
    std::atomic_bool m_nestingTripped{false};
    Progress *m_progress = nullptr; // the running call's, for libetpan's callbacks
    std::unique_ptr<ImapHeaderCache> m_cache;
    QList<Envelope> m_lastList; // the last listed inbox, for the cache at sign-off
    quint32 m_lastValidity = 0; // UIDVALIDITY of the last list; 0 before any
    bool m_cacheDirty = false;
};

} // namespace messaging
