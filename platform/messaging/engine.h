#pragma once
// The one engine interface behind the two messaging controls, with its value types.
//
// Threads: an engine is made on the GUI thread by makeEngine(), then moved into the
// session's worker (see worker.h); from then on every call, close() and the destructor
// run on that worker thread only. Nothing here touches widgets. Failures are values
// (Result<T> with an EngineError); the controls turn them into platform::Error.

#include "platform/messaging/errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <variant>

namespace messaging {

// ---------------------------------------------------------------- results

struct EngineError
{
    int number = 0; // one of messaging::errc
    QString text;   // English, for the user
};

template <class T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
    Result(EngineError error) : m_v(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_v.index() == 0; }
    explicit operator bool() const { return ok(); }
    T &value() & { return std::get<0>(m_v); }
    const T &value() const & { return std::get<0>(m_v); }
    T &&value() && { return std::get<0>(std::move(m_v)); }
    const EngineError &error() const { return std::get<1>(m_v); }

private:
    std::variant<T, EngineError> m_v;
};

struct Done
{
};
using Status = Result<Done>;

inline EngineError fail(int number, QString text) { return EngineError{number, std::move(text)}; }

// Every network operation gives up after this long and reports errc::NetworkFailure.
inline constexpr int kNetworkTimeoutSeconds = 30;

// ---------------------------------------------------------------- progress

// Handed to every engine call. Thread-safe: the worker writes, the progress window reads.
class Progress
{
public:
    virtual ~Progress() = default;
    // Engines check this between steps and return errc::UserCancel when it is set.
    virtual bool cancelled() const = 0;
    // What the engine is doing now and how many items it has done ("Fetching", 1200).
    virtual void report(const QString &what, qint64 count) = 0;
};

// A progress that is never cancelled and reports nowhere (benchmarks, direct tests).
class NoProgress : public Progress
{
public:
    bool cancelled() const override { return false; }
    void report(const QString &, qint64) override {}
};

// ---------------------------------------------------------------- profiles

enum class Security { None, StartTls, Tls };

struct ServerEndpoint
{
    QString host;
    quint16 port = 0;
    Security security = Security::Tls;
    bool isSet() const { return !host.isEmpty(); }
};

struct Profile
{
    enum class Kind { Local, Imap };

    QString name;        // what the user picks; MapiSess.UserName
    Kind kind = Kind::Local;
    QString displayName; // the sender's name on outgoing mail
    QString address;     // the sender's address
    QString user;        // login name for IMAP and SMTP
    ServerEndpoint imap; // Kind::Imap only
    ServerEndpoint smtp; // optional for Kind::Local: sends non-local mail through it
    QString caFile;      // optional extra trust anchors (PEM) for both servers

    // Passwords are never stored: they are asked for at each sign-on.
    bool needsPassword() const { return kind == Kind::Imap || smtp.isSet(); }
};

// ---------------------------------------------------------------- messages

struct Mailbox
{
    QString name;    // display name, may be empty
    QString address; // addr-spec, may be empty for a bare name
};

enum class RecipientType { Orig = 0, To = 1, Cc = 2, Bcc = 3 };

struct Recipient
{
    RecipientType type = RecipientType::To;
    QString name;
    QString address;
};

// One row of the inbox list: what listing needs, without the body.
struct Envelope
{
    quint32 uid = 0;           // unique and ascending in arrival order
    bool unread = true;        // no \Seen flag
    Mailbox from;
    QString subject;           // decoded
    QDateTime received;        // arrival (internal) date
    QList<Recipient> recipients; // To and Cc, decoded
    qint64 size = 0;           // bytes of the raw message
    bool hasAttachments = false; // a hint from the structure; the content is authoritative
};

struct Attachment
{
    QString name;     // as the sender named it, decoded; sanitised only when written to disk
    QString mimeType; // "application/octet-stream" when unknown
    qint64 size = 0;  // decoded bytes, or an estimate while not loaded
    QString partId;   // engine-specific locator (an IMAP section such as "2" or "1.3")
    bool loaded = false;
    QByteArray content; // decoded bytes when loaded
};

// A message's body as the controls show it.
struct MessageContent
{
    QString noteText; // plain text with CRLF line ends: text/plain, or text made from HTML
    QList<Attachment> attachments;
    bool receiptRequested = false; // has Disposition-Notification-To
    QString messageId;             // Message-ID without angle brackets, may be empty
};

struct OutgoingAttachment
{
    QString name;     // file name as it goes in the message
    QString mimeType; // empty: guessed from the name
    QByteArray content;
    QString path; // when set, the file is streamed into the message as it is built, in place of content
};

struct OutgoingMessage
{
    Mailbox from;
    QList<Recipient> recipients; // every one has an address by now
    QString subject;
    QString text; // placeholders already removed; any line ends
    QList<OutgoingAttachment> attachments;
    bool receiptRequested = false; // adds Disposition-Notification-To: the sender
};

// ---------------------------------------------------------------- the engine

class Engine
{
public:
    virtual ~Engine() = default;

    // Signs on. The password is empty for a profile that needs none. Verifies TLS
    // where the profile asks for it and never sends the password in the clear.
    virtual Status open(const QString &password, Progress &progress) = 0;
    // Asks the server for newly arrived mail (MapiSess.DownloadMail). May do nothing.
    virtual Status downloadNewMail(Progress &progress) { return Done{}; }
    // The inbox in arrival order (oldest first), as one snapshot.
    virtual Result<QList<Envelope>> listInbox(Progress &progress) = 0;
    // The body and the attachment list; never sets the read flag. Attachments may come
    // back not loaded; fetchAttachment() gets their content then.
    virtual Result<MessageContent> fetchMessage(quint32 uid, Progress &progress) = 0;
    virtual Result<QByteArray> fetchAttachment(quint32 uid, const Attachment &attachment, Progress &progress) = 0;
    virtual Status markRead(quint32 uid, Progress &progress) = 0;
    // Removes exactly this message (UID EXPUNGE where the server offers it).
    virtual Status deleteMessage(quint32 uid, Progress &progress) = 0;
    virtual Status send(const OutgoingMessage &message, Progress &progress) = 0;
    // Ends the session; never fails, also when the network is down.
    virtual void close() = 0;
};

// ---------------------------------------------------------------- where things live

// The service's data folder: $CINDERVALE_MESSAGING_DATA when set (tests), else
// QStandardPaths::GenericDataLocation + "/cindervale-messaging". Created 0700 on demand.
QString dataFolder();
// A per-profile folder inside it, named safely whatever the profile's name holds.
QString profileFolder(const Profile &profile);

// ---------------------------------------------------------------- factories

// Picks the engine for a profile: the local store, or the IMAP engine.
std::unique_ptr<Engine> makeEngine(const Profile &profile);

// Replaces makeEngine's choice, e.g. with an in-memory engine in tests; an empty
// function restores the real engines.
using EngineFactory = std::function<std::unique_ptr<Engine>(const Profile &)>;
void setEngineFactory(EngineFactory factory);

// Defined by the IMAP engine (imap*.cpp).
std::unique_ptr<Engine> makeImapEngine(const Profile &profile);

// Defined by the SMTP sender (smtp*.cpp): sends one message through the profile's SMTP
// server, with authentication (profile.user and the password) and TLS as configured.
// Runs on the calling worker thread and honours progress.cancelled() and the timeout.
Status smtpSend(const Profile &profile, const QString &password, const OutgoingMessage &message,
                Progress &progress);

} // namespace messaging
