#pragma once
// The compose buffer and the rules that fill it: reply and forward subjects and
// recipients, attachment placeholders, recipient text. Plain logic, no widgets.

#include "platform/messaging/result.h"
#include "platform/messaging/values.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace messaging {

struct ComposeAttachment
{
    QString name;
    QString path;      // a file to read at send time, unless content is set
    int position = -1; // index into the note text of its "*" placeholder; -1 none
    int type = 0;      // 0 data file, 1 embedded OLE object, 2 static OLE object
    std::optional<QByteArray> content; // carried over by a forward
};

struct ComposeBuffer
{
    QString subject;
    QString noteText;
    bool receiptRequested = false;
    QList<Recipient> recipients;
    QList<ComposeAttachment> attachments;
};

enum class ReplyKind { Reply, ReplyAll, Forward };

// "RE: " or "FW: " in front unless the subject already starts with that prefix.
QString answerSubject(const QString &subject, ReplyKind kind);

// Reply: the sender as To. Reply all: the sender and the other To recipients as To,
// the Cc kept as Cc, without our own address and without duplicates. Forward: none.
QList<Recipient> answerRecipients(const Mailbox &from, const QList<Recipient> &recipients,
                                  const QString &ourAddress, ReplyKind kind);

// Removes the character at each attachment position when it is the "*" placeholder.
QString removePlaceholders(const QString &text, const QList<ComposeAttachment> &attachments);

// "a; b ;c" -> {"a", "b", "c"}; empty pieces are dropped.
QStringList splitRecipientText(const QString &text);
// A recipient as shown to the user: its name, else its address.
QString shownName(const Recipient &r);

// errc::InvalidText when a one-line text (a subject, a name) holds a control
// character; `what` names it in the message.
Status checkOneLine(const QString &text, const char *what);

// The first fault that stops a buffer from being sent before its recipients are
// resolved: no recipient, or a subject holding a control character.
Status checkSendable(const ComposeBuffer &buffer);

// The message a compose buffer sends from `from`. Recipients go as they are (resolve
// them first); with `removePlaceholderChars` the attachments' "*" placeholders leave the
// text. Attachments not carried in the buffer are read from their files now.
Result<OutgoingMessage> outgoingMessage(const ComposeBuffer &buffer, const Mailbox &from,
                                        bool removePlaceholderChars);

} // namespace messaging
