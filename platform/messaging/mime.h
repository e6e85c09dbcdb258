#pragma once
// The MIME layer both engines use, over VMime: parse a raw RFC 5322 message into what
// the controls show, and build an outgoing message. Safe to call from any thread.

#include "platform/messaging/result.h"
#include "platform/messaging/values.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace messaging::mime {

// Sets the C.UTF-8 locale and VMime's internationalised email support, once per
// process. Every other function here calls it; engines may call it early.
void initialise();

struct ParsedMessage
{
    Mailbox from;
    QList<Recipient> recipients; // To and Cc (Bcc when present)
    QString subject;             // encoded words decoded
    QDateTime date;              // the Date header; invalid when missing or unparsable
    MessageContent content;      // note text (CRLF), attachments loaded, receipt flag
};

// Never fails on odd input: what cannot be parsed is left out or kept as text.
ParsedMessage parse(const QByteArray &raw);

// Decodes RFC 2047 encoded words in a header value (for engines that read headers
// themselves, such as an IMAP envelope). Plain text comes back unchanged.
QString decodeHeaderText(const QByteArray &value);

// Builds the message bytes (CRLF line ends) ready for SMTP or local delivery:
// Date, From, To, Cc (never Bcc), Subject, Message-ID, MIME-Version, a text/plain part
// in UTF-8 and one part per attachment; Disposition-Notification-To when a receipt
// is requested. Fails with errc::BadMessage or errc::InvalidText.
Result<QByteArray> build(const OutgoingMessage &message, const QDateTime &date = QDateTime::currentDateTime());

// Text made from HTML for display: tags dropped, entities decoded, block elements as
// line breaks, no remote content fetched. CRLF line ends.
QString textFromHtml(const QString &html);

// Line ends of any kind become CRLF.
QString toCrlf(const QString &text);

// A name safe to create inside a folder: no path separators, no control characters,
// no leading dots, not empty, not "." or "..", at most 120 characters and 200 bytes in
// UTF-8 (an extension of up to 16 characters is kept when the name is cut).
QString sanitiseFileName(const QString &name);

} // namespace messaging::mime
