#pragma once
// Turns libetpan's FETCH results into the engine's values: list rows, the part layout
// of one message, section bytes, and decoded text. Pure functions, no network.

#include "platform/messaging/values.h"

#include <vector>

struct mailimap_msg_att;

namespace messaging::imap {

// How deep the part walk goes into nested multiparts; deeper parts are not listed.
inline constexpr std::size_t kMaxPartDepth = 64;

// Where an attachment lives: its IMAP section ("2", "1.3") and transfer encoding, kept
// in Attachment::partId as "2;base64".
struct PartLocator
{
    std::vector<quint32> numbers;
    QByteArray encoding; // lower case: "base64", "quoted-printable", "7bit", ...

    static PartLocator parse(const QString &partId);
    QString toPartId() const;
    bool valid() const { return !numbers.empty(); }
};

// One message's layout from its BODYSTRUCTURE, ENVELOPE and receipt header.
struct Structure
{
    QString messageId;
    bool receiptRequested = false;
    Attachment textPart; // partId empty when the message has no text
    QByteArray textCharset;
    bool textIsHtml = false;
    QList<Attachment> attachments; // not loaded; size estimated from the encoded size
};

// A list row from UID, FLAGS, INTERNALDATE, RFC822.SIZE, ENVELOPE and BODYSTRUCTURE.
// False when the response carries no UID.
bool envelopeFromAttributes(mailimap_msg_att *att, Envelope &row);
bool structureFromAttributes(mailimap_msg_att *att, quint32 uid, Structure &structure);
bool sectionFromAttributes(mailimap_msg_att *att, quint32 uid, QByteArray &bytes);

// Encoded words decoded; strings without "=?" skip the converter (it is slow).
QString decodeWords(const char *text);
QByteArray decodeTransfer(const QByteArray &bytes, const QByteArray &encoding);
// The message's text for display: charset decoded, HTML made into text, CRLF line ends.
QString noteText(const QByteArray &bytes, const QByteArray &charset, bool isHtml);

} // namespace messaging::imap
