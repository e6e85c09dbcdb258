/*
 * Turns a compose buffer or a received message into the parts of a new one: reply and forward
 * subjects and recipients, note text without attachment placeholders, and the outgoing message.
 * outgoingMessage runs checkSendable first and then builds each attachment. It stops at the first
 * bad name or unreadable file, so no partial message comes back.
 */
#include "platform/messaging/compose.h"

#include "platform/messaging/textcheck.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <set>

namespace messaging {

QString answerSubject(const QString &subject, ReplyKind kind)
{
    const QString prefix = kind == ReplyKind::Forward ? QStringLiteral("FW: ") : QStringLiteral("RE: ");
    // Only the first three characters, "FW:" or "RE:", are compared, ignoring case. "Re: x"
    // therefore stays unchanged.
    if (subject.startsWith(prefix.left(3), Qt::CaseInsensitive))
        return subject;
    return prefix + subject;
}

QList<Recipient> answerRecipients(const Mailbox &from, const QList<Recipient> &recipients,
                                  const QString &ourAddress, ReplyKind kind)
{
    QList<Recipient> out;
    if (kind == ReplyKind::Forward)
        return out;
    QStringList seen;
    auto take = [&](const Recipient &r) {
        // Recipients are keyed by lower-cased address, else by name. One with neither is skipped,
        // as is any later one whose key was already seen.
        const QString key = (r.address.isEmpty() ? r.name : r.address).toLower();
        if (key.isEmpty() || seen.contains(key))
            return;
        // Our own address is dropped only when the recipient has an address to compare.
        if (!r.address.isEmpty() && r.address.compare(ourAddress, Qt::CaseInsensitive) == 0)
            return;
        seen << key;
        out.append(r);
    };
    // The sender is answered even when it is ourselves (a reply to our own mail).
    if (!from.address.isEmpty() || !from.name.isEmpty()) {
        // Marking the sender seen first keeps a To or Cc entry with the same address from
        // repeating it.
        seen << (from.address.isEmpty() ? from.name : from.address).toLower();
        out.append(Recipient{RecipientType::To, from.name, from.address});
    }
    // A plain reply answers only the sender. Reply-all goes on with the original To, then Cc
    // recipients, each keeping its type.
    if (kind == ReplyKind::Reply)
        return out;
    for (const Recipient &r : recipients)
        if (r.type == RecipientType::To)
            take(Recipient{RecipientType::To, r.name, r.address});
    for (const Recipient &r : recipients)
        if (r.type == RecipientType::Cc)
            take(Recipient{RecipientType::Cc, r.name, r.address});
    return out;
}

QString removePlaceholders(const QString &text, const QList<ComposeAttachment> &attachments)
{
    // Positions are kept in descending order without duplicates, and only those in range that hold
    // '*' count. For "a*b*" with positions 1 and 3, index 3 goes first, then 1, giving "ab".
    std::set<qsizetype, std::greater<>> positions;
    for (const ComposeAttachment &a : attachments)
        if (a.position >= 0 && a.position < text.size() && text.at(a.position) == u'*')
            positions.insert(a.position);
    QString out = text;
    for (qsizetype p : positions) // from the back, so earlier positions stay valid
        out.remove(p, 1);
    return out;
}

// Empty pieces are dropped: "Ann; ; Bob" gives "Ann" and "Bob".
QStringList splitRecipientText(const QString &text)
{
    QStringList out;
    for (const QString &piece : text.split(u';')) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

QString shownName(const Recipient &r) { return r.name.isEmpty() ? r.address : r.name; }

Status checkOneLine(const QString &text, const char *what)
{
    if (!hasControls(text))
        return Done{};
    return fail(errc::InvalidText, QStringLiteral("The %1 may not hold line breaks or other control characters.")
                                       .arg(QLatin1String(what)));
}

Status checkSendable(const ComposeBuffer &buffer)
{
    if (buffer.recipients.isEmpty())
        return fail(errc::NoRecipients, QStringLiteral("The message has no recipient."));
    // Recipients are checked before the subject, so a buffer that fails both reports NoRecipients.
    return checkOneLine(buffer.subject, "subject");
}

Result<OutgoingMessage> outgoingMessage(const ComposeBuffer &buffer, const Mailbox &from,
                                        bool removePlaceholderChars)
{
    if (Status st = checkSendable(buffer); !st)
        return st.error();
    OutgoingMessage out;
    out.from = from;
    out.recipients = buffer.recipients;
    out.subject = buffer.subject;
    out.text = removePlaceholderChars ? removePlaceholders(buffer.noteText, buffer.attachments) : buffer.noteText;
    out.receiptRequested = buffer.receiptRequested;
    for (const ComposeAttachment &a : buffer.attachments) {
        OutgoingAttachment oa;
        // A nameless attachment takes its path's file name. If that is empty too, it becomes
        // "attachment" below.
        oa.name = a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name;
        if (Status st = checkOneLine(oa.name, "attachment name"); !st)
            return st.error();
        // Content held in memory is copied over. Otherwise the path must be a regular file that
        // opens for reading now, even though it is read later.
        if (a.content) {
            oa.content = *a.content;
        } else {
            QFile f(a.path);
            if (a.path.isEmpty() || !QFileInfo(a.path).isFile() || !f.open(QIODevice::ReadOnly))
                return fail(errc::AttachmentNotFound, QStringLiteral("The attachment \"%1\" cannot be read.").arg(a.path));
            // Streamed from the file by the engine while it builds the message, off the
            // GUI thread and without a whole copy in memory.
            oa.path = a.path;
        }
        if (oa.name.isEmpty())
            oa.name = QStringLiteral("attachment");
        out.attachments.append(oa);
    }
    return out;
}

} // namespace messaging
