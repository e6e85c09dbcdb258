#pragma once
// The rules both engines follow when they turn a message into what the controls show:
// how header text is cleaned for one line, which leaf part is the message's text, which
// choice of an alternative is shown and what an attachment is called. The IMAP engine
// reads the structure the server sends, the local store reads VMime's parse; both feed
// the same facts in here so that one message looks the same whichever engine holds it.

#include <QList>
#include <QString>

namespace messaging::mime::policy {

// Subjects, display names and addresses are shown on one line of a list: control
// characters (TAB, CR, LF, C1, DEL, line and paragraph separators) become blanks and
// the direction overrides and isolates (U+202A-U+202E, U+2066-U+2069) are removed, as
// they would reorder what follows them (a sender's name spoofed backwards). Runs of
// blanks fold into one; none at the ends.
QString headerLine(const QString &text);

// What is known of one leaf part, whichever engine read it.
struct PartFacts
{
    QString type;               // lower case: "text", "image", "message", ...
    QString subtype;            // lower case: "plain", "html", "rfc822", ...
    bool dispositionAttachment = false; // Content-Disposition: attachment
    QString declaredName;       // filename or name parameter (RFC 2231 undone); may hold encoded words
    QString section;            // "1", "2.3": where the part sits
    QString attachedSubject;    // message/rfc822 only: the enclosed message's subject, decoded
};

// The message's text rather than an attachment: text/plain or text/html, not marked as
// an attachment and not named. Only the first such leaf is the text; later ones are
// listed as attachments.
bool isBodyText(const PartFacts &part);

// The choice of a multipart/alternative that is shown: its plain text, else its HTML,
// else its first part. Index into choices; -1 when empty.
qsizetype alternativeChoice(const QList<PartFacts> &choices);

// The name an attachment is listed under: its declared name decoded and cleaned as a
// header line; an unnamed enclosed message "<subject>.eml" (or "message.eml"); any
// other unnamed part "Section <section><extension>", after its IMAP section number.
QString attachmentName(const PartFacts &part);

} // namespace messaging::mime::policy
