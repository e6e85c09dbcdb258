/*
 * Turns libetpan's parsed FETCH attributes into the program's values. These are list rows (UID,
 * unread flag, date, size, sender, recipients, subject, attachment marker), a message's structure
 * (one body-text part plus attachments), and the raw bytes of a fetched section. Each part is
 * identified by a part id made of its IMAP section numbers and its transfer encoding, which
 * PartLocator writes and parses back. Header words in RFC 2047 form are decoded by a fast path for
 * UTF-8, US-ASCII and Latin-1, falling back to libetpan's decoder for other charsets. Every walk
 * of a body structure stops below kMaxPartDepth. Choosing and naming parts is left to
 * mime::policy, fed with PartFacts built from each leaf.
 */
#include "platform/messaging/imapstructure.h"

#include "platform/messaging/mime.h"
#include "platform/messaging/mimepolicy.h"

#include <libetpan/libetpan.h>

#include <QStringDecoder>
#include <QVarLengthArray>

#include <cctype>
#include <cstring>

namespace messaging::imap {

namespace {

// A null pointer gives a null QString rather than an empty one.
QString plain(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

QDateTime dateTimeFrom(const mailimap_date_time *dt)
{
    if (!dt)
        return {};
    const QDate date(dt->dt_year, dt->dt_month, dt->dt_day);
    const QTime time(dt->dt_hour, dt->dt_min, dt->dt_sec);
    // An out-of-range field from the server gives an invalid QDateTime, which the header cache
    // stores as having no date.
    if (!date.isValid() || !time.isValid())
        return {};
    // The zone is a signed hhmm number: -530 is minus five hours thirty.
    const int zone = dt->dt_zone;
    const int magnitude = zone < 0 ? -zone : zone;
    const int offset = (magnitude / 100) * 3600 + (magnitude % 100) * 60;
    // Example: 12:00 at +0200 gives offset 7200 and 10:00 UTC; a zone of -530 gives 19800 seconds,
    // added instead.
    return QDateTime(date, time, Qt::UTC).addSecs(zone < 0 ? offset : -offset);
}

bool mailboxFrom(const mailimap_address *address, Mailbox &out)
{
    // Group syntax marks start and end with a NULL host: they are not mailboxes.
    if (!address || !address->ad_host_name || !address->ad_mailbox_name)
        return false;
    // The display name is decoded from encoded words first, then passed through the policy's
    // headerLine.
    out.name = mime::policy::headerLine(decodeWords(address->ad_personal_name));
    // One conversion for the whole address.
    const size_t mailboxLength = std::strlen(address->ad_mailbox_name);
    const size_t hostLength = std::strlen(address->ad_host_name);
    // The buffer holds exactly mailbox, '@' and host, with no terminator, because fromUtf8 is
    // given its size; the first 256 bytes need no heap.
    QVarLengthArray<char, 256> joined(static_cast<qsizetype>(mailboxLength + 1 + hostLength));
    std::memcpy(joined.data(), address->ad_mailbox_name, mailboxLength);
    joined[static_cast<qsizetype>(mailboxLength)] = '@';
    std::memcpy(joined.data() + mailboxLength + 1, address->ad_host_name, hostLength);
    out.address = mime::policy::headerLine(QString::fromUtf8(joined.constData(), joined.size()));
    return true;
}

// Group markers are skipped through mailboxFrom; the rest keep their order and are appended after
// whatever out already holds.
void appendRecipients(clist *list, RecipientType type, QList<Recipient> &out)
{
    if (!list)
        return;
    for (clistiter *it = clist_begin(list); it; it = clist_next(it)) {
        Mailbox box;
        if (mailboxFrom(static_cast<mailimap_address *>(clist_content(it)), box))
            out.append(Recipient{type, box.name, box.address});
    }
}

void fillFromEnvelope(const mailimap_envelope *env, Envelope &row)
{
    if (!env)
        return;
    row.subject = mime::policy::headerLine(decodeWords(env->env_subject));
    // Only the first real mailbox of From is kept, so a list that opens with a group marker takes
    // the next entry.
    if (env->env_from && env->env_from->frm_list) {
        for (clistiter *it = clist_begin(env->env_from->frm_list); it; it = clist_next(it))
            if (mailboxFrom(static_cast<mailimap_address *>(clist_content(it)), row.from))
                break;
    }
    // To recipients come before Cc recipients in row.recipients.
    if (env->env_to)
        appendRecipients(env->env_to->to_list, RecipientType::To, row.recipients);
    if (env->env_cc)
        appendRecipients(env->env_cc->cc_list, RecipientType::Cc, row.recipients);
}

// An exact name=value match is returned at once; otherwise the last name* value seen is decoded.
// Example: filename*=utf-8''na%C3%AFve.txt has charset utf-8 and decodes to naïve.txt.
// Continuation names such as filename*0 never match, because the '*' must end the name.
QByteArray paramValue(const mailimap_body_fld_param *params, const char *name)
{
    if (!params || !params->pa_list)
        return {};
    const size_t nameLength = std::strlen(name);
    QByteArray extended; // RFC 2231: name*=charset'lang'percent-encoded
    for (clistiter *it = clist_begin(params->pa_list); it; it = clist_next(it)) {
        auto *p = static_cast<mailimap_single_body_fld_param *>(clist_content(it));
        if (!p->pa_name || !p->pa_value)
            continue;
        if (qstricmp(p->pa_name, name) == 0)
            return QByteArray(p->pa_value);
        if (qstrnicmp(p->pa_name, name, nameLength) == 0 && p->pa_name[nameLength] == '*'
            && p->pa_name[nameLength + 1] == '\0')
            extended = p->pa_value;
    }
    if (extended.isEmpty())
        return {};
    const int first = extended.indexOf('\'');
    const int second = first < 0 ? -1 : extended.indexOf('\'', first + 1);
    // With fewer than two quotes there is no charset, and the whole value is only percent-decoded.
    if (second < 0)
        return QByteArray::fromPercentEncoding(extended);
    const QByteArray charset = extended.left(first);
    const QByteArray bytes = QByteArray::fromPercentEncoding(extended.mid(second + 1));
    // An empty charset means UTF-8; a charset Qt does not know returns the percent-decoded bytes
    // as they are.
    QStringDecoder decoder(charset.isEmpty() ? "UTF-8" : charset.constData());
    if (!decoder.isValid())
        return bytes;
    // The value always comes back as UTF-8, whatever charset it was declared in.
    return QString(decoder(bytes)).toUtf8();
}

QString lower(const char *text)
{
    return plain(text).toLower();
}

// These names go into part ids, and decodeTransfer compares them exactly, which is why unknown
// names are lowercased.
QByteArray encodingName(const mailimap_body_fld_enc *encoding)
{
    if (!encoding)
        return "7bit";
    switch (encoding->enc_type) {
    case MAILIMAP_BODY_FLD_ENC_BASE64:
        return "base64";
    case MAILIMAP_BODY_FLD_ENC_QUOTED_PRINTABLE:
        return "quoted-printable";
    case MAILIMAP_BODY_FLD_ENC_8BIT:
        return "8bit";
    case MAILIMAP_BODY_FLD_ENC_BINARY:
        return "binary";
    case MAILIMAP_BODY_FLD_ENC_OTHER:
        return encoding->enc_value ? QByteArray(encoding->enc_value).toLower() : QByteArray("7bit");
    default:
        return "7bit";
    }
}

// fields and disposition point into libetpan's parsed structure and are only borrowed; a Leaf must
// not outlive that structure.
struct Leaf
{
    QString type;    // "text", "image", ...
    QString subtype; // "plain", "html", ...
    const mailimap_body_fields *fields = nullptr;
    const mailimap_body_fld_dsp *disposition = nullptr;
    // Section numbers from the outermost part inward: {2,1} is section "2.1".
    std::vector<quint32> section;
    QString subject; // for an attached message
};

QString mediaType(const mailimap_media_basic *media)
{
    // A missing media block is treated as application; unknown types fall back to the server's own
    // name, lowercased.
    if (!media)
        return QStringLiteral("application");
    switch (media->med_type) {
    case MAILIMAP_MEDIA_BASIC_APPLICATION:
        return QStringLiteral("application");
    case MAILIMAP_MEDIA_BASIC_AUDIO:
        return QStringLiteral("audio");
    case MAILIMAP_MEDIA_BASIC_IMAGE:
        return QStringLiteral("image");
    case MAILIMAP_MEDIA_BASIC_MESSAGE:
        return QStringLiteral("message");
    case MAILIMAP_MEDIA_BASIC_VIDEO:
        return QStringLiteral("video");
    default:
        return lower(media->med_basic_type);
    }
}

mime::policy::PartFacts factsOf(const Leaf &leaf)
{
    mime::policy::PartFacts facts;
    facts.type = leaf.type;
    facts.subtype = leaf.subtype;
    facts.dispositionAttachment = leaf.disposition && qstricmp(leaf.disposition->dsp_type, "attachment") == 0;
    QByteArray name;
    if (leaf.disposition)
        name = paramValue(leaf.disposition->dsp_attributes, "filename");
    if (name.isEmpty() && leaf.fields)
        name = paramValue(leaf.fields->bd_parameter, "name");
    facts.declaredName = QString::fromUtf8(name);
    QStringList numbers;
    for (quint32 n : leaf.section)
        numbers << QString::number(n);
    // {1,2} becomes "1.2", matching IMAP section syntax.
    facts.section = numbers.join(QLatin1Char('.'));
    facts.attachedSubject = leaf.subject;
    return facts;
}

// Collects leaves in section order. An alternative is one leaf: its plain text if it has
// one, else its HTML, else its first part. An attached message is not opened. Parts
// nested deeper than kMaxPartDepth are left out: real mail nests a few levels, and a
// hostile server's thousands of levels must not exhaust the stack.
void collectLeaves(const mailimap_body *body, std::vector<quint32> section, std::vector<Leaf> &out)
{
    // The root call has an empty section at depth 0; each level of multipart adds one number.
    if (!body || section.size() > kMaxPartDepth)
        return;
    if (body->bd_type == MAILIMAP_BODY_MPART) {
        const mailimap_body_type_mpart *mpart = body->bd_data.bd_body_mpart;
        if (!mpart || !mpart->bd_list)
            return;
        // For an alternative, only the first leaf of each child is offered, so a nested multipart
        // counts as its first leaf.
        const bool alternative = lower(mpart->bd_media_subtype) == QLatin1String("alternative");
        std::vector<Leaf> children;
        quint32 n = 0;
        for (clistiter *it = clist_begin(mpart->bd_list); it; it = clist_next(it)) {
            // Each child gets its own copy of the path; numbering starts at 1, as IMAP sections
            // do.
            std::vector<quint32> child = section;
            child.push_back(++n);
            std::vector<Leaf> leaves;
            collectLeaves(static_cast<mailimap_body *>(clist_content(it)), child, leaves);
            if (!alternative) {
                out.insert(out.end(), leaves.begin(), leaves.end());
            } else if (!leaves.empty()) {
                children.push_back(leaves.front());
            }
        }
        if (alternative && !children.empty()) {
            QList<mime::policy::PartFacts> choices;
            for (const Leaf &leaf : children)
                choices.append(factsOf(leaf));
            // alternativeChoice's index refers to choices, which is built in the same order as
            // children.
            out.push_back(children[static_cast<size_t>(mime::policy::alternativeChoice(choices))]);
        }
        return;
    }
    const mailimap_body_type_1part *part = body->bd_data.bd_body_1part;
    if (!part)
        return;
    Leaf leaf;
    // A single-part message's body is section 1.
    leaf.section = section.empty() ? std::vector<quint32>{1} : section;
    // A disposition is known only when the server sent extension data for this part.
    if (part->bd_ext_1part)
        leaf.disposition = part->bd_ext_1part->bd_disposition;
    switch (part->bd_type) {
    case MAILIMAP_BODY_TYPE_1PART_TEXT:
        leaf.type = QStringLiteral("text");
        leaf.subtype = lower(part->bd_data.bd_type_text->bd_media_text);
        leaf.fields = part->bd_data.bd_type_text->bd_fields;
        break;
    case MAILIMAP_BODY_TYPE_1PART_MSG:
        leaf.type = QStringLiteral("message");
        leaf.subtype = QStringLiteral("rfc822");
        leaf.fields = part->bd_data.bd_type_msg->bd_fields;
        if (part->bd_data.bd_type_msg->bd_envelope)
            leaf.subject = decodeWords(part->bd_data.bd_type_msg->bd_envelope->env_subject);
        break;
    default:
        leaf.type = mediaType(part->bd_data.bd_type_basic->bd_media_basic);
        // A missing media block gives an empty subtype, because lower(nullptr) yields an empty
        // string.
        leaf.subtype = lower(part->bd_data.bd_type_basic->bd_media_basic
                                 ? part->bd_data.bd_type_basic->bd_media_basic->med_subtype
                                 : nullptr);
        leaf.fields = part->bd_data.bd_type_basic->bd_fields;
        break;
    }
    out.push_back(std::move(leaf));
}

QString attachmentName(const Leaf &leaf)
{
    return mime::policy::attachmentName(factsOf(leaf));
}

// Any multipart/mixed at any depth counts as having attachments, even when all its parts are text.
// Otherwise only a single part marked attachment does, and structures deeper than kMaxPartDepth
// count as none.
bool hasAttachmentParts(const mailimap_body *body, std::size_t depth = 0)
{
    if (!body || depth > kMaxPartDepth)
        return false;
    if (body->bd_type == MAILIMAP_BODY_MPART) {
        const mailimap_body_type_mpart *mpart = body->bd_data.bd_body_mpart;
        if (mpart && qstricmp(mpart->bd_media_subtype, "mixed") == 0)
            return true;
        if (mpart && mpart->bd_list)
            for (clistiter *it = clist_begin(mpart->bd_list); it; it = clist_next(it))
                if (hasAttachmentParts(static_cast<mailimap_body *>(clist_content(it)), depth + 1))
                    return true;
        return false;
    }
    const mailimap_body_type_1part *part = body->bd_data.bd_body_1part;
    return part && part->bd_ext_1part && part->bd_ext_1part->bd_disposition
        && qstricmp(part->bd_ext_1part->bd_disposition->dsp_type, "attachment") == 0;
}

// When several UID items appear, the last one wins; 0 means none was found.
quint32 uidOf(mailimap_msg_att *att)
{
    quint32 uid = 0;
    if (!att || !att->att_list)
        return 0;
    for (clistiter *it = clist_begin(att->att_list); it; it = clist_next(it)) {
        auto *item = static_cast<mailimap_msg_att_item *>(clist_content(it));
        if (item->att_type == MAILIMAP_MSG_ATT_ITEM_STATIC && item->att_data.att_static
            && item->att_data.att_static->att_type == MAILIMAP_MSG_ATT_UID)
            uid = item->att_data.att_static->att_data.att_uid;
    }
    return uid;
}

} // namespace

namespace {

// Decodes one encoded word's text (B or Q) into bytes; false when it is malformed.
bool decodeWordText(char encoding, const char *text, qsizetype length, QByteArray &out)
{
    if (encoding == 'B' || encoding == 'b') {
        // Strict decoding: one bad base64 character fails the word, so the full decoder gets the
        // text instead.
        const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromRawData(text, length),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        out += *decoded;
        return true;
    }
    if (encoding != 'Q' && encoding != 'q')
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        const char c = text[i];
        // Q encoding: '_' is a space and "=E9" becomes byte 0xE9. An '=' without two hex digits
        // inside the word is copied literally; i + 2 < length keeps both digits within the word.
        if (c == '_') {
            out += ' ';
        } else if (c == '=' && i + 2 < length && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
                   && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(QByteArray::fromRawData(text + i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

// The common case without a converter: every word in UTF-8, US-ASCII or Latin-1, as
// RFC 2047 says (blanks between adjacent words dropped). False when another charset or a
// malformed word needs the full decoder.
bool decodeWordsFast(const char *text, QString &result)
{
    const qsizetype length = static_cast<qsizetype>(std::strlen(text));
    QString out;
    out.reserve(length);
    qsizetype i = 0;
    qsizetype plainStart = 0;
    bool lastWasWord = false;
    while (i < length) {
        // Plain text is only skipped here; it is copied out in one piece when the next word or the
        // end is reached.
        if (text[i] != '=' || i + 1 >= length || text[i + 1] != '?') {
            ++i;
            continue;
        }
        const char *charsetStart = text + i + 2;
        const char *q1 = std::strchr(charsetStart, '?');
        // The word must look like =?charset?X?: q1[1] is the encoding letter and q1[2] must be
        // '?'. Anything else goes to the full decoder.
        if (!q1 || !q1[1] || q1[2] != '?')
            return false;
        const char *wordText = q1 + 3;
        const char *end = std::strstr(wordText, "?=");
        if (!end)
            return false;
        QByteArray charset(charsetStart, q1 - charsetStart);
        if (const int star = charset.indexOf('*'); star >= 0) // RFC 2231 language suffix
            charset.truncate(star);
        charset = charset.toLower();
        const bool utf8 = charset == "utf-8" || charset == "us-ascii";
        if (!utf8 && charset != "iso-8859-1" && charset != "latin1")
            return false;
        // Plain text before this word; only blanks between two words disappear.
        const QByteArray between(text + plainStart, i - plainStart);
        // Example: "=?utf-8?Q?a?= =?utf-8?Q?b?=" gives "ab", while "x =?utf-8?Q?a?=" keeps "x "
        // before the a.
        if (!(lastWasWord && between.trimmed().isEmpty()))
            out += QString::fromUtf8(between);
        QByteArray bytes;
        if (!decodeWordText(q1[1], wordText, end - wordText, bytes))
            return false;
        out += utf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
        // Scanning resumes after the closing "?=", and the next stretch of plain text starts
        // there.
        i = (end - text) + 2;
        plainStart = i;
        lastWasWord = true;
    }
    out += QString::fromUtf8(text + plainStart, length - plainStart);
    // result is written only on success, so a fallback starts from the caller's string untouched.
    result = out;
    return true;
}

} // namespace

// A null pointer gives a null QString; text without "=?" cannot hold an encoded word and is taken
// as UTF-8 unchanged.
QString decodeWords(const char *text)
{
    if (!text)
        return {};
    if (!std::strstr(text, "=?"))
        return QString::fromUtf8(text);
    // libetpan's decoder opens a character converter per call: slow on a large list, so
    // it only serves the charsets the fast path leaves to it.
    QString fast;
    if (decodeWordsFast(text, fast))
        return fast;
    size_t index = 0;
    char *decoded = nullptr;
    if (mailmime_encoded_phrase_parse("utf-8", text, std::strlen(text), &index, "utf-8", &decoded) == MAILIMF_NO_ERROR
        && decoded) {
        QString result = QString::fromUtf8(decoded);
        free(decoded);
        // A word it could not decode must not blank the whole text.
        if (!result.trimmed().isEmpty())
            return result;
    }
    // When both decoders fail, the raw text is shown rather than nothing.
    return QString::fromUtf8(text);
}

// Sets only the fields whose attributes are present, so fields missing from the response keep the
// values they came in with; returns true only when a UID was among them.
bool envelopeFromAttributes(mailimap_msg_att *att, Envelope &row)
{
    if (!att || !att->att_list)
        return false;
    bool haveUid = false;
    for (clistiter *it = clist_begin(att->att_list); it; it = clist_next(it)) {
        auto *item = static_cast<mailimap_msg_att_item *>(clist_content(it));
        if (item->att_type == MAILIMAP_MSG_ATT_ITEM_DYNAMIC) {
            const mailimap_msg_att_dynamic *dyn = item->att_data.att_dyn;
            // A FLAGS item marks the row unread unless \Seen is in it; with no FLAGS item, unread
            // is left as it was.
            row.unread = true;
            if (dyn && dyn->att_list)
                for (clistiter *f = clist_begin(dyn->att_list); f; f = clist_next(f)) {
                    auto *flag = static_cast<mailimap_flag_fetch *>(clist_content(f));
                    if (flag && flag->fl_type == MAILIMAP_FLAG_FETCH_OTHER && flag->fl_flag
                        && flag->fl_flag->fl_type == MAILIMAP_FLAG_SEEN)
                        row.unread = false;
                }
            continue;
        }
        if (item->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC || !item->att_data.att_static)
            continue;
        const mailimap_msg_att_static *s = item->att_data.att_static;
        switch (s->att_type) {
        case MAILIMAP_MSG_ATT_UID:
            row.uid = s->att_data.att_uid;
            haveUid = true;
            break;
        case MAILIMAP_MSG_ATT_INTERNALDATE:
            row.received = dateTimeFrom(s->att_data.att_internal_date);
            break;
        case MAILIMAP_MSG_ATT_RFC822_SIZE:
            row.size = s->att_data.att_rfc822_size;
            break;
        case MAILIMAP_MSG_ATT_ENVELOPE:
            fillFromEnvelope(s->att_data.att_env, row);
            break;
        case MAILIMAP_MSG_ATT_BODYSTRUCTURE:
            row.hasAttachments = hasAttachmentParts(s->att_data.att_bodystructure);
            break;
        default:
            break;
        }
    }
    return haveUid;
}

// Succeeds only when the attributes carry this UID and a BODYSTRUCTURE. The first leaf that the
// policy accepts as body text becomes textPart; every other leaf becomes an attachment, in section
// order.
bool structureFromAttributes(mailimap_msg_att *att, quint32 uid, Structure &structure)
{
    if (uidOf(att) != uid)
        return false;
    bool haveBody = false;
    for (clistiter *it = clist_begin(att->att_list); it; it = clist_next(it)) {
        auto *item = static_cast<mailimap_msg_att_item *>(clist_content(it));
        if (item->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC || !item->att_data.att_static)
            continue;
        const mailimap_msg_att_static *s = item->att_data.att_static;
        if (s->att_type == MAILIMAP_MSG_ATT_ENVELOPE && s->att_data.att_env) {
            QString id = plain(s->att_data.att_env->env_message_id).trimmed();
            // The Message-ID is stored without its angle brackets.
            if (id.startsWith(QLatin1Char('<')) && id.endsWith(QLatin1Char('>')))
                id = id.mid(1, id.size() - 2);
            structure.messageId = id;
        } else if (s->att_type == MAILIMAP_MSG_ATT_BODY_SECTION && s->att_data.att_body_section) {
            const mailimap_msg_att_body_section *sec = s->att_data.att_body_section;
            const QByteArray header(sec->sec_body_part ? sec->sec_body_part : "",
                                    static_cast<qsizetype>(sec->sec_body_part ? sec->sec_length : 0));
            // True when the fetched header section held any field at all; an empty section gives
            // false.
            structure.receiptRequested = header.contains(':');
        } else if (s->att_type == MAILIMAP_MSG_ATT_BODYSTRUCTURE && s->att_data.att_bodystructure) {
            haveBody = true;
            std::vector<Leaf> leaves;
            collectLeaves(s->att_data.att_bodystructure, {}, leaves);
            bool textTaken = false;
            for (const Leaf &leaf : leaves) {
                // Without body fields the encoding is taken as 7bit.
                PartLocator locator{leaf.section, leaf.fields ? encodingName(leaf.fields->bd_encoding) : "7bit"};
                if (!textTaken && mime::policy::isBodyText(factsOf(leaf))) {
                    textTaken = true;
                    structure.textPart.partId = locator.toPartId();
                    structure.textPart.name = QStringLiteral("text");
                    structure.textCharset = leaf.fields ? paramValue(leaf.fields->bd_parameter, "charset") : QByteArray();
                    structure.textIsHtml = leaf.subtype == QLatin1String("html");
                    continue;
                }
                Attachment attachment;
                attachment.name = attachmentName(leaf);
                attachment.mimeType = leaf.type + QLatin1Char('/') + leaf.subtype;
                // An incomplete media type is replaced as a whole by application/octet-stream.
                if (leaf.type.isEmpty() || leaf.subtype.isEmpty())
                    attachment.mimeType = QStringLiteral("application/octet-stream");
                const qint64 encodedSize = leaf.fields ? leaf.fields->bd_size : 0;
                // The size is an estimate for base64: 4000 encoded bytes give 3000.
                attachment.size = locator.encoding == "base64" ? encodedSize * 3 / 4 : encodedSize;
                attachment.partId = locator.toPartId();
                structure.attachments.append(std::move(attachment));
            }
        }
    }
    return haveBody;
}

// Takes the first BODY section item; a section without data still succeeds, with empty bytes.
bool sectionFromAttributes(mailimap_msg_att *att, quint32 uid, QByteArray &bytes)
{
    if (uidOf(att) != uid)
        return false;
    for (clistiter *it = clist_begin(att->att_list); it; it = clist_next(it)) {
        auto *item = static_cast<mailimap_msg_att_item *>(clist_content(it));
        if (item->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC || !item->att_data.att_static)
            continue;
        const mailimap_msg_att_static *s = item->att_data.att_static;
        if (s->att_type == MAILIMAP_MSG_ATT_BODY_SECTION && s->att_data.att_body_section) {
            const mailimap_msg_att_body_section *sec = s->att_data.att_body_section;
            bytes = sec->sec_body_part ? QByteArray(sec->sec_body_part, static_cast<qsizetype>(sec->sec_length))
                                       : QByteArray();
            return true;
        }
    }
    return false;
}

// "1.2;base64" gives {1,2} and "base64"; without ';' the encoding is 7bit. Any piece that is not a
// number, or is zero, empties numbers, so "1.0;7bit" and "" both give an empty locator.
PartLocator PartLocator::parse(const QString &partId)
{
    PartLocator locator;
    const int split = partId.indexOf(QLatin1Char(';'));
    const QString section = split < 0 ? partId : partId.left(split);
    locator.encoding = split < 0 ? QByteArray("7bit") : partId.mid(split + 1).toLatin1().toLower();
    for (const QString &piece : section.split(QLatin1Char('.'))) {
        bool ok = false;
        const uint n = piece.toUInt(&ok);
        if (!ok || n == 0) {
            locator.numbers.clear();
            return locator;
        }
        locator.numbers.push_back(n);
    }
    return locator;
}

// The inverse of parse, and it always writes the ';encoding' suffix: {1,2} with base64 gives
// "1.2;base64".
QString PartLocator::toPartId() const
{
    QStringList pieces;
    for (quint32 n : numbers)
        pieces << QString::number(n);
    return pieces.join(QLatin1Char('.')) + QLatin1Char(';') + QString::fromLatin1(encoding);
}

// Only base64 and quoted-printable are decoded; other encodings, and any decoding failure, return
// the bytes unchanged.
QByteArray decodeTransfer(const QByteArray &bytes, const QByteArray &encoding)
{
    int mechanism = MAILMIME_MECHANISM_8BIT;
    if (encoding == "base64")
        mechanism = MAILMIME_MECHANISM_BASE64;
    else if (encoding == "quoted-printable")
        mechanism = MAILMIME_MECHANISM_QUOTED_PRINTABLE;
    else
        return bytes;
    size_t index = 0;
    char *decoded = nullptr;
    size_t length = 0;
    if (mailmime_part_parse(bytes.constData(), static_cast<size_t>(bytes.size()), &index, mechanism, &decoded, &length)
            != MAILIMF_NO_ERROR
        || !decoded)
        return bytes;
    // The decoded bytes are copied into result before libetpan's buffer is released.
    QByteArray result(decoded, static_cast<qsizetype>(length));
    mmap_string_unref(decoded);
    return result;
}

QString noteText(const QByteArray &bytes, const QByteArray &charset, bool isHtml)
{
    QString text;
    // The bytes are tried with Qt's decoder, then libetpan's charconv, then Latin-1, which accepts
    // any bytes, so some text always comes back.
    const QByteArray name = charset.isEmpty() ? QByteArray("UTF-8") : charset;
    QStringDecoder decoder(name.constData());
    if (decoder.isValid()) {
        text = decoder(bytes);
    } else {
        char *converted = nullptr;
        if (charconv("utf-8", name.constData(), bytes.constData(), static_cast<size_t>(bytes.size()), &converted)
                == MAIL_CHARCONV_NO_ERROR
            && converted) {
            text = QString::fromUtf8(converted);
            free(converted);
        } else {
            text = QString::fromLatin1(bytes);
        }
    }
    if (isHtml)
        return mime::textFromHtml(text);
    // The order matters: CRLF first becomes LF, so existing pairs do not turn into CR CR LF.
    // Example: "a\rb\r\nc\n" becomes "a\r\nb\r\nc\r\n".
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

} // namespace messaging::imap
