#pragma once
// The value types that pass between the engines and the controls: mailboxes,
// recipients, inbox rows, message bodies, outgoing messages.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace messaging {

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
    bool recipientsLoaded = true; // false: not fetched yet (IMAP lists without them)
    qint64 size = 0;           // bytes of the raw message
    bool hasAttachments = false; // a hint from the structure; the content is authoritative
    quint32 uidValidity = 0;   // IMAP: the mailbox's UIDVALIDITY the UID belongs to; 0 elsewhere

    // The message's identity: "<uidvalidity>:<uid>" for IMAP, the bare UID elsewhere.
    QString identity() const
    {
        return uidValidity ? QStringLiteral("%1:%2").arg(uidValidity).arg(uid) : QString::number(uid);
    }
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
    QString name{};     // file name as it goes in the message
    QString mimeType{}; // empty: guessed from the name
    QByteArray content{};
    QString path{}; // when set, the file is streamed into the message as it is built, in place of content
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

} // namespace messaging
