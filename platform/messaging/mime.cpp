// MIME over VMime. Parsing never throws out of here: VMime's exceptions are caught and
// what cannot be understood is left out.
#include "platform/messaging/mime.h"

#include "platform/messaging/mimepolicy.h"
#include "platform/messaging/textcheck.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <vmime/vmime.hpp>
#include <vmime/contentDispositionField.hpp>
#include <vmime/contentTypeField.hpp>

#include <QFile>
#include <QFileInfo>

#include <clocale>
#include <cstring>
#include <fstream>
#include <langinfo.h>
#include <memory>
#include <mutex>

namespace messaging::mime {

namespace {

// VMime strings hold raw bytes; the explicit length keeps embedded NUL bytes instead of stopping
// at the first one.
QString fromUtf8(const vmime::string &s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
vmime::string toStd(const QString &s)
{
    const QByteArray b = s.toUtf8();
    return vmime::string(b.constData(), size_t(b.size()));
}

// Asks VMime to convert every encoded word to UTF-8. If the conversion throws, for example because
// a charset is unknown, it falls back to the undecoded buffer, so a header is never lost.
QString textOf(const vmime::text &t)
{
    try {
        return fromUtf8(t.getConvertedText(vmime::charset(vmime::charsets::UTF_8)));
    } catch (const std::exception &) {
        return fromUtf8(t.getWholeBuffer());
    }
}

// Same fallback as textOf, for a single word such as a parameter value.
QString wordOf(const vmime::word &w)
{
    try {
        return fromUtf8(w.getConvertedText(vmime::charset(vmime::charsets::UTF_8)));
    } catch (const std::exception &) {
        return fromUtf8(w.getBuffer());
    }
}

QString oneLine(const QString &s) { return policy::headerLine(s); }

// Both name and address pass through the header-line policy, so a decoded name cannot smuggle line
// breaks into what the controls show.
Mailbox mailboxOf(const vmime::mailbox &mb)
{
    return Mailbox{oneLine(textOf(mb.getName())), oneLine(fromUtf8(mb.getEmail().toString()))};
}

// Appends to out without clearing it, which lets To, Cc and Bcc share one list in field order. A
// missing field, or a value that is not an address list, adds nothing.
void addAddresses(const vmime::shared_ptr<const vmime::headerField> &field, RecipientType type,
                  QList<Recipient> &out)
{
    if (!field)
        return;
    auto list = vmime::dynamicCast<const vmime::addressList>(field->getValue());
    if (!list)
        return;
    // toMailboxList turns the address list into a flat list of mailboxes. Entries whose name and
    // address both come out empty are skipped rather than shown as blank recipients.
    auto mailboxes = list->toMailboxList();
    for (size_t i = 0; mailboxes && i < mailboxes->getMailboxCount(); ++i) {
        const Mailbox m = mailboxOf(*mailboxes->getMailboxAt(i));
        if (m.address.isEmpty() && m.name.isEmpty())
            continue;
        out.append(Recipient{type, m.name, m.address});
    }
}

// extract yields the content with its transfer encoding (base64, quoted-printable) undone, as
// bytes; charset decoding is left to the caller.
QByteArray extractDecoded(const vmime::shared_ptr<const vmime::contentHandler> &content)
{
    vmime::string out;
    vmime::utility::outputStreamStringAdapter os(out);
    content->extract(os);
    return QByteArray(out.data(), qsizetype(out.size()));
}

// An empty charset name, UTF-8 and US-ASCII are all read as UTF-8, since ASCII is a subset of it.
// Any other charset goes through VMime's converter.
QString decodeText(const QByteArray &bytes, const vmime::charset &cs)
{
    const vmime::string in(bytes.constData(), size_t(bytes.size()));
    const vmime::string name = cs.getName();
    if (name.empty() || vmime::utility::stringUtils::isStringEqualNoCase(name, "utf-8")
        || vmime::utility::stringUtils::isStringEqualNoCase(name, "us-ascii"))
        return QString::fromUtf8(bytes);
    try {
        vmime::string out;
        vmime::charset::convert(in, out, cs, vmime::charset(vmime::charsets::UTF_8));
        return fromUtf8(out);
    } catch (const std::exception &) {
        // Latin-1 maps every byte to a character, so text in a charset that cannot be converted
        // still appears, if garbled, instead of vanishing.
        return QString::fromLatin1(bytes);
    }
}

// The Content-Disposition filename wins. The Content-Type name parameter is read only when that
// gives nothing. A malformed parameter in either header is ignored and yields an empty name.
QString declaredName(const vmime::header &h)
{
    QString name;
    if (auto cd = h.findField<vmime::contentDispositionField>(vmime::fields::CONTENT_DISPOSITION)) {
        try {
            if (cd->hasParameter("filename"))
                name = wordOf(cd->getFilename());
        } catch (const std::exception &) {
        }
    }
    if (name.isEmpty()) {
        if (auto ct = h.findField<vmime::contentTypeField>(vmime::fields::CONTENT_TYPE)) {
            try {
                if (auto p = ct->findParameter("name"))
                    name = wordOf(p->getValue());
            } catch (const std::exception &) {
            }
        }
    }
    return name;
}

// True only for a disposition named "attachment", in any case. An "inline" disposition, a missing
// header or a value of another type gives false.
bool isAttachmentDisposition(const vmime::header &h)
{
    if (auto cd = h.findField(vmime::fields::CONTENT_DISPOSITION)) {
        if (auto v = vmime::dynamicCast<const vmime::contentDisposition>(cd->getValue()))
            return vmime::utility::stringUtils::isStringEqualNoCase(v->getName(), "attachment");
    }
    return false;
}

// Declared ahead because enclosedSubject below needs it before its definition.
qsizetype headerEnd(const QByteArray &raw);

// The Subject of an enclosed message, read from its header alone: the enclosed body is
// never parsed, so nesting messages in messages costs nothing here.
QString enclosedSubject(const QByteArray &message)
{
    try {
        vmime::header h;
        // Only the bytes up to the blank line are handed to the header parser. A message with no
        // blank line is treated as all header.
        const qsizetype end = headerEnd(message);
        h.parse(vmime::string(message.constData(), size_t(end)));
        if (auto f = h.findField(vmime::fields::SUBJECT))
            if (auto t = vmime::dynamicCast<const vmime::text>(f->getValue()))
                return textOf(*t);
    } catch (const std::exception &) {
    }
    return {};
}

// One displayable part: the policy facts that decide how it is shown, and a pointer into the
// parsed message. The pointer is valid only while that vmime::message lives.
struct Leaf
{
    policy::PartFacts facts;
    const vmime::bodyPart *part = nullptr;
};

// Leaf parts in section order, an alternative reduced to the one choice shown; numbered
// as IMAP numbers sections.
void collectLeaves(const vmime::bodyPart &part, const QString &section, std::vector<Leaf> &out, int depth)
{
    // Parts deeper than this are dropped silently. The recursion depth stays bounded even if
    // tooDeep lets a message through.
    if (depth > 30) // hostile nesting: stop descending
        return;
    const auto &h = *part.getHeader();
    const auto &b = *part.getBody();
    // With no Content-Type, or one VMime cannot read as a media type, the part counts as
    // text/plain, the MIME default.
    vmime::mediaType type(vmime::mediaTypes::TEXT, vmime::mediaTypes::TEXT_PLAIN);
    if (auto ct = h.findField(vmime::fields::CONTENT_TYPE))
        if (auto mt = vmime::dynamicCast<const vmime::mediaType>(ct->getValue()))
            type = *mt;
    // Type and subtype are lowered here, so every later comparison and the policy functions can
    // match exact lowercase strings.
    const QString major = fromUtf8(vmime::utility::stringUtils::toLower(type.getType()));
    const QString minor = fromUtf8(vmime::utility::stringUtils::toLower(type.getSubType()));

    if (major == QLatin1String("multipart")) {
        const bool alternative = minor == QLatin1String("alternative");
        std::vector<Leaf> firsts;
        QList<policy::PartFacts> choices;
        for (size_t i = 0; i < b.getPartCount(); ++i) {
            // IMAP section numbers: children of the top-level multipart are "1", "2"..., and a
            // child of part 2 is "2.1". The top level itself has no number.
            const QString child = (section.isEmpty() ? QString() : section + QLatin1Char('.')) + QString::number(i + 1);
            std::vector<Leaf> leaves;
            // One broken part must not take the others with it.
            try {
                collectLeaves(*b.getPartAt(i), child, leaves, depth + 1);
            } catch (const std::exception &e) {
                qDebug("mime: part skipped: %s", e.what());
            }
            // In a mixed or related multipart every leaf of every child is kept, in order. In an
            // alternative only the first leaf of each child becomes a candidate.
            if (!alternative) {
                out.insert(out.end(), leaves.begin(), leaves.end());
            } else if (!leaves.empty()) {
                firsts.push_back(leaves.front());
                choices.append(leaves.front().facts);
            }
        }
        // The policy picks one candidate by index, and only that choice is kept. A negative index
        // keeps none of them.
        if (const qsizetype pick = policy::alternativeChoice(choices); pick >= 0)
            out.push_back(firsts[size_t(pick)]);
        return;
    }

    Leaf leaf;
    leaf.part = &part;
    leaf.facts.type = major;
    leaf.facts.subtype = minor;
    leaf.facts.dispositionAttachment = isAttachmentDisposition(h);
    leaf.facts.declaredName = declaredName(h);
    // A single-part message has no section path, so its one leaf is numbered "1", as IMAP numbers
    // the body of a non-multipart message.
    leaf.facts.section = section.isEmpty() ? QStringLiteral("1") : section;
    // An enclosed message with no declared file name is given its own Subject, so
    // policy::attachmentName has something to name it by.
    if (major == QLatin1String("message") && leaf.facts.declaredName.isEmpty())
        leaf.facts.attachedSubject = enclosedSubject(extractDecoded(b.getContents()));
    out.push_back(std::move(leaf));
}

// Result of walking one message. haveText separates "a body text was found, possibly empty" from
// "none was found", which decides whether parse replaces its fallback text.
struct Walk
{
    QString text;
    bool haveText = false;
    QList<Attachment> attachments;
};

void walk(const vmime::bodyPart &message, Walk &w)
{
    std::vector<Leaf> leaves;
    collectLeaves(message, QString(), leaves, 0);
    for (const Leaf &leaf : leaves) {
        const auto &h = *leaf.part->getHeader();
        const auto &b = *leaf.part->getBody();
        // Only the first leaf the policy calls body text becomes the note. Any later text part,
        // even another text/plain, falls through and is kept as an attachment.
        if (!w.haveText && policy::isBodyText(leaf.facts)) {
            // US-ASCII is the default when no charset is given or it cannot be read; decodeText
            // then reads the bytes as UTF-8.
            vmime::charset cs(vmime::charsets::US_ASCII);
            if (auto ct = h.findField<vmime::contentTypeField>(vmime::fields::CONTENT_TYPE))
                if (ct->hasParameter("charset"))
                    try {
                        cs = ct->getCharset();
                    } catch (const std::exception &) {
                    }
            const QString text = decodeText(extractDecoded(b.getContents()), cs);
            // HTML goes through textFromHtml, which already ends lines with CRLF. Plain text only
            // has its line ends normalised.
            w.text = leaf.facts.subtype == QLatin1String("html") ? textFromHtml(text) : toCrlf(text);
            w.haveText = true;
            continue;
        }
        Attachment a;
        a.name = policy::attachmentName(leaf.facts);
        a.mimeType = leaf.facts.type + QLatin1Char('/') + leaf.facts.subtype;
        a.content = extractDecoded(b.getContents());
        // The size is that of the decoded content, not of its encoded form in the message.
        a.size = a.content.size();
        a.partId = leaf.facts.section;
        a.loaded = true;
        w.attachments.append(a);
    }
}

// Returns the offset just past the first blank line, whichever line-end style comes first. For "A:
// b\r\n\r\nbody" it finds CRLFCRLF at 4 and returns 8. With neither form present the whole input
// counts as header and raw.size() is returned.
qsizetype headerEnd(const QByteArray &raw)
{
    const qsizetype crlf = raw.indexOf("\r\n\r\n");
    const qsizetype lf = raw.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf < lf))
        return crlf + 4;
    return lf >= 0 ? lf + 2 : raw.size();
}

// Media types are case-insensitive, so the count is too: "MULTIPART/" nests as deep.
bool tooDeep(const QByteArray &raw)
{
    // Counts each "multipart" written just before a '/' anywhere in the raw bytes, body included.
    // The search starts at offset 9 so that at - 9 is never negative.
    constexpr int kMaxMultiparts = 200;
    int n = 0;
    for (qsizetype at = raw.indexOf('/', 9); at >= 0; at = raw.indexOf('/', at + 1)) {
        if (qstrnicmp(raw.constData() + at - 9, "multipart", 9) == 0 && ++n > kMaxMultiparts)
            return true;
    }
    return false;
}

// The Date header read by hand: VMime turns an unparsable date into a made-up value.
// Generation writes straight into the result: no second whole copy of a large message.
class ByteArrayOutput : public vmime::utility::outputStream
{
public:
    // Keeps a reference: the QByteArray must outlive this stream.
    explicit ByteArrayOutput(QByteArray &out) : m_out(out) {}
    // Nothing to flush, since every write already lands in the array.
    void flush() override {}

protected:
    void writeImpl(const vmime::byte_t *const data, const size_t count) override
    {
        m_out.append(reinterpret_cast<const char *>(data), qsizetype(count));
    }

private:
    QByteArray &m_out;
};

// Reads the Date header directly from the raw bytes: a line starting "Date:" in any case, plus any
// folded continuation lines. The header block is cut at the first blank line so that a "Date:" in
// the body is never matched.
QDateTime dateHeader(const QByteArray &raw)
{
    qsizetype end = raw.indexOf("\r\n\r\n");
    if (end < 0)
        end = raw.indexOf("\n\n");
    const QByteArray head = end < 0 ? raw : raw.left(end);
    static const QRegularExpression re(QStringLiteral("(?:^|\\n)Date:[ \\t]*([^\\r\\n]*(?:\\r?\\n[ \\t][^\\r\\n]*)*)"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(QString::fromLatin1(head));
    if (!m.hasMatch())
        return {};
    // simplified() unfolds the continuation lines and collapses runs of blanks into single spaces.
    QString value = m.captured(1).simplified();
    // Drop a trailing comment such as "(UTC)": from the first "(" after the last ")"
    // before the final one. Found by scanning, since a pattern retried at every "(" of
    // a hostile header takes quadratic time.
    if (value.endsWith(QLatin1Char(')'))) {
        // inner is the last ')' before the final character, or -1 if there is none. For "... +0000
        // (UTC)" inner is -1, open is the index of "(", and the value becomes "... +0000".
        const qsizetype inner = value.size() > 1 ? value.lastIndexOf(QLatin1Char(')'), value.size() - 2) : -1;
        const qsizetype open = value.indexOf(QLatin1Char('('), inner + 1);
        if (open >= 0 && open < value.size() - 1)
            value = value.left(open).trimmed();
    }
    QDateTime dt = QDateTime::fromString(value, Qt::RFC2822Date);
    // A value Qt cannot read as RFC 2822 gives an invalid QDateTime, never a guessed one.
    return dt.isValid() ? dt : QDateTime();
}

} // namespace

void initialise()
{
    // call_once makes concurrent first calls wait until one of them has finished the setup, so no
    // caller sees VMime half configured.
    static std::once_flag once;
    std::call_once(once, [] {
        // Header words decode through the C library's converters, which follow the locale.
        // The program sets it in main() before any thread starts (setlocale is not
        // thread-safe); only other entry points, such as tests, still need it here.
        if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
            std::setlocale(LC_ALL, "C.UTF-8");
        // Raw UTF-8 in received headers is read as such. Outgoing headers stay RFC 2047
        // encoded words: VMime 0.9.2 generating with this support on drops the blanks
        // between words and writes 8-bit headers that servers without SMTPUTF8 refuse.
        vmime::parsingContext::getDefaultContext().setInternationalizedEmailSupport(true);
        vmime::generationContext::getDefaultContext().setInternationalizedEmailSupport(false);
    });
}

// "\r\n", a lone "\r" and a lone "\n" each become one CRLF. "a\rb\nc\r\n" becomes
// "a\r\nb\r\nc\r\n". The reserve allows about one added character per 32.
QString toCrlf(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 32);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += QStringLiteral("\r\n");
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

QString textFromHtml(const QString &html)
{
    // Named entities that are decoded. Any other name is left in the text as written, ampersand
    // included.
    static const QHash<QString, QString> entities = {
        {QStringLiteral("amp"), QStringLiteral("&")},   {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},    {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")},  {QStringLiteral("nbsp"), QStringLiteral(" ")},
        {QStringLiteral("copy"), QStringLiteral("\u00a9")}, {QStringLiteral("reg"), QStringLiteral("\u00ae")},
        {QStringLiteral("euro"), QStringLiteral("\u20ac")}, {QStringLiteral("hellip"), QStringLiteral("\u2026")},
        {QStringLiteral("mdash"), QStringLiteral("\u2014")}, {QStringLiteral("ndash"), QStringLiteral("\u2013")},
    };
    static const QStringList blockTags = {"p", "div", "tr", "li", "h1", "h2", "h3", "h4", "h5", "h6",
                                          "table", "ul", "ol", "blockquote", "pre", "hr", "title"};
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    // Starts as true so that blanks at the very start are never emitted.
    bool lastSpace = true;
    // While inside one or more pre elements, blanks and line breaks are copied as they are instead
    // of being collapsed.
    int preDepth = 0;
    // Blanks before a line end are dropped as the line ends, not afterwards: a pattern
    // over the whole text would cost quadratic time on a long run of blanks.
    auto trimLineEnd = [&] {
        while (out.endsWith(u' ') || out.endsWith(u'\t'))
            out.chop(1);
    };
    auto newline = [&] {
        trimLineEnd();
        out += u'\n';
        lastSpace = true;
    };
    while (i < n) {
        const QChar c = html.at(i);
        if (c == u'<') {
            if (html.mid(i, 4) == QLatin1String("<!--")) {
                const qsizetype e = html.indexOf(QLatin1String("-->"), i + 4);
                // An unterminated comment swallows the rest of the input.
                i = e < 0 ? n : e + 3;
                continue;
            }
            const qsizetype e = html.indexOf(u'>', i + 1);
            // A '<' with no later '>' ends the conversion. The text after it is not emitted.
            if (e < 0)
                break;
            QString tag = html.mid(i + 1, e - i - 1).trimmed();
            const bool closing = tag.startsWith(u'/');
            if (closing)
                tag.remove(0, 1);
            static const QRegularExpression nameEnd(QStringLiteral("[\\s/]"));
            // The tag name is the text before the first blank or '/', lowered, so "<BR/>" and "<br
            // >" both give "br".
            const QString name = tag.section(nameEnd, 0, 0).toLower();
            i = e + 1;
            if (!closing && (name == QLatin1String("script") || name == QLatin1String("style")
                             || name == QLatin1String("head"))) {
                // Their content is never text for the reader.
                const qsizetype close = html.indexOf(QStringLiteral("</") + name, i, Qt::CaseInsensitive);
                if (close < 0) {
                    i = n;
                } else {
                    const qsizetype gt = html.indexOf(u'>', close);
                    i = gt < 0 ? n : gt + 1;
                }
                continue;
            }
            if (name == QLatin1String("br")) {
                newline();
            } else if (name == QLatin1String("pre")) {
                // Counts nested pre elements. A stray closing tag cannot push the count below
                // zero.
                preDepth += closing ? -1 : 1;
                if (preDepth < 0)
                    preDepth = 0;
                newline();
            } else if (blockTags.contains(name)) {
                // Opening and closing block tags both start a new line, but only once: "<p><div>"
                // at a line start adds no empty line.
                if (!out.isEmpty() && !out.endsWith(u'\n'))
                    newline();
                if (!closing && name == QLatin1String("li"))
                    out += QStringLiteral("- ");
            } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
                // Cells after the first on a row are separated by a tab; a cell starting right
                // after a blank or line start gets none.
                if (!closing && !lastSpace) {
                    out += u'\t';
                    lastSpace = true;
                }
            }
            continue;
        }
        if (c == u'&') {
            // Look for the ';' only as far as the longest entity reaches ("&#x10FFFF;"):
            // a search to the end after every '&' is quadratic on hostile text.
            constexpr qsizetype kMaxEntity = 10;
            qsizetype semi = -1;
            // k - i is at most 10, so at most ten characters after the '&' are looked at for the
            // ';'.
            for (qsizetype k = i + 1; k < n && k - i <= kMaxEntity; ++k) {
                if (html.at(k) == u';') {
                    semi = k;
                    break;
                }
            }
            if (semi > 0) {
                const QString ent = html.mid(i + 1, semi - i - 1);
                QString rep;
                if (ent.startsWith(u'#')) {
                    bool ok = false;
                    const uint code = ent.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                          ? ent.mid(2).toUInt(&ok, 16)
                                          : ent.mid(1).toUInt(&ok, 10);
                    // Control codes, surrogate halves and codes past U+10FFFF come out as a blank.
                    // Digits that do not parse leave rep null, and the '&' is then copied as
                    // ordinary text.
                    if (ok && code >= 0x20 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
                        rep = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                    else if (ok)
                        rep = QStringLiteral(" ");
                } else {
                    rep = entities.value(ent.toLower());
                }
                if (!rep.isNull()) {
                    out += rep;
                    // lastSpace follows the replacement, so a blank from an entity still merges
                    // with the blanks that follow it.
                    lastSpace = rep == QLatin1String(" ");
                    i = semi + 1;
                    continue;
                }
            }
        }
        // Outside pre, any whitespace, line breaks included, collapses into at most one blank.
        if (preDepth == 0 && c.isSpace()) {
            if (!lastSpace) {
                out += u' ';
                lastSpace = true;
            }
        } else if (c == u'\n' || c == u'\r') {
            trimLineEnd();
            out += c;
            lastSpace = false;
        } else {
            out += c;
            lastSpace = false;
        }
        ++i;
    }
    // At most one blank line in a row, none at the ends.
    out.replace(QRegularExpression(QStringLiteral("\\n{3,}")), QStringLiteral("\n\n"));
    // Trimming after the blank-line collapse removes leading and trailing line breaks. Example:
    // "<p>a&amp;b</p>" gives "a&b".
    return toCrlf(out.trimmed());
}

QString sanitiseFileName(const QString &name)
{
    QString s;
    s.reserve(name.size());
    for (const QChar c : name) {
        const ushort u = c.unicode();
        // Drops C0 and C1 control characters, DEL and invisible format characters such as
        // bidirectional overrides, which could make a name display differently from what it is.
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || c.category() == QChar::Other_Format)
            continue;
        // Separators and the characters that Windows file systems refuse become '_', so "a/b:c"
        // gives "a_b_c".
        if (c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<'
            || c == u'>' || c == u'|')
            s += u'_';
        else
            s += c;
    }
    s = s.trimmed();
    // Leading dots hide a file or make "." and "..", and a leading '-' can be read as a command
    // option. Trailing dots and blanks are dropped as well.
    while (s.startsWith(u'.') || s.startsWith(u' ') || s.startsWith(u'-'))
        s.remove(0, 1);
    while (s.endsWith(u'.') || s.endsWith(u' '))
        s.chop(1);
    if (s.isEmpty())
        s = QStringLiteral("attachment");
    // File systems limit a name to 255 bytes, not characters: 86 characters of a
    // three-byte script already reach it. The byte cap leaves room for the " (n)" the
    // spool adds to tell equal names apart.
    constexpr qsizetype kMaxChars = 120;
    constexpr qsizetype kMaxBytes = 200;
    if (s.size() > kMaxChars || s.toUtf8().size() > kMaxBytes) {
        const qsizetype dot = s.lastIndexOf(u'.');
        // An extension is kept only if the dot is not the first character and the part from the
        // dot is at most 16 characters. Example: 130 ASCII characters plus ".pdf" leaves a budget
        // of 116 characters and 196 bytes for the stem, so the result is 116 + 4 = 120 characters.
        const QString ext = (dot > 0 && s.size() - dot <= 16) ? s.mid(dot) : QString();
        QString stem = ext.isEmpty() ? s : s.left(dot);
        const qsizetype charBudget = kMaxChars - ext.size();
        const qsizetype byteBudget = kMaxBytes - ext.toUtf8().size();
        qsizetype i = 0, bytes = 0;
        while (i < stem.size()) {
            // Whole characters only: a surrogate pair is never split.
            const bool pair = stem.at(i).isHighSurrogate() && i + 1 < stem.size() && stem.at(i + 1).isLowSurrogate();
            const char32_t code = pair ? QChar::surrogateToUcs4(stem.at(i), stem.at(i + 1)) : stem.at(i).unicode();
            // The UTF-8 length of each code point is worked out here, so both budgets are checked
            // before anything is cut.
            const int length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
            const qsizetype units = pair ? 2 : 1;
            if (i + units > charBudget || bytes + length > byteBudget)
                break;
            bytes += length;
            i += units;
        }
        stem.truncate(i);
        while (stem.endsWith(u' ') || stem.endsWith(u'.'))
            stem.chop(1);
        // If cutting leaves only blanks or dots, the stem falls back to "attachment" and the
        // extension is kept.
        s = (stem.isEmpty() ? QStringLiteral("attachment") : stem) + ext;
    }
    return s;
}

QString decodeHeaderText(const QByteArray &value)
{
    initialise();
    // Without "=?" there is no encoded word, so the bytes are taken as UTF-8 as they are and VMime
    // is not called.
    if (!value.contains("=?"))
        return QString::fromUtf8(value);
    try {
        // Also unfolds folded lines before decoding.
        auto t = vmime::text::decodeAndUnfold(vmime::string(value.constData(), size_t(value.size())));
        return textOf(*t);
    } catch (const std::exception &) {
        return QString::fromUtf8(value);
    }
}

ParsedMessage parse(const QByteArray &raw)
{
    initialise();
    ParsedMessage out;
    try {
        vmime::message msg;
        // Above the multipart limit the body is never given to VMime. Its raw text becomes the
        // note and walk is skipped, so no attachments come out.
        if (tooDeep(raw)) {
            // VMime parses nested parts recursively: hostile nesting would exhaust the
            // stack. Keep the header and show the body as text.
            const qsizetype split = headerEnd(raw);
            msg.getHeader()->parse(vmime::string(raw.constData(), size_t(split)));
            out.content.noteText = toCrlf(QString::fromUtf8(raw.mid(split)).trimmed());
        } else {
            msg.parse(vmime::string(raw.constData(), size_t(raw.size())));
        }
        // The header fields are read the same way on both paths.
        const auto &h = *msg.getHeader();

        if (auto f = h.findField(vmime::fields::FROM)) {
            if (auto mb = vmime::dynamicCast<const vmime::mailbox>(f->getValue()))
                out.from = mailboxOf(*mb);
        }
        addAddresses(h.findField(vmime::fields::TO), RecipientType::To, out.recipients);
        addAddresses(h.findField(vmime::fields::CC), RecipientType::Cc, out.recipients);
        addAddresses(h.findField(vmime::fields::BCC), RecipientType::Bcc, out.recipients);
        if (auto f = h.findField(vmime::fields::SUBJECT))
            if (auto t = vmime::dynamicCast<const vmime::text>(f->getValue()))
                out.subject = oneLine(textOf(*t));
        if (auto f = h.findField(vmime::fields::MESSAGE_ID))
            if (auto id = vmime::dynamicCast<const vmime::messageId>(f->getValue()))
                out.content.messageId = oneLine(fromUtf8(id->getId()));
        // Only the presence of the field counts; its address is not read.
        out.content.receiptRequested = h.hasField(vmime::fields::DISPOSITION_NOTIFICATION_TO);

        Walk w;
        if (!tooDeep(raw))
            walk(msg, w);
        // Without a text part the note keeps its earlier value: empty, or the raw body from the
        // over-deep path.
        if (w.haveText)
            out.content.noteText = w.text;
        out.content.attachments = w.attachments;
    } catch (const std::exception &) {
        // Beyond repair: show the raw text rather than nothing.
        out.content.noteText = toCrlf(QString::fromUtf8(raw));
    }
    // Read from the raw bytes, outside the try block, so the date is filled in even when VMime
    // gave up on the message.
    out.date = dateHeader(raw);
    return out;
}

Result<QByteArray> build(const OutgoingMessage &message, const QDateTime &date)
{
    initialise();
    // Each header text is checked before anything is built, so a control character fails with
    // InvalidText instead of going into the generated headers.
    auto checkLine = [](const QString &s) { return !hasControls(s); };
    if (!checkLine(message.subject) || !checkLine(message.from.name) || !checkLine(message.from.address))
        return fail(errc::InvalidText, QStringLiteral("The message holds a control character in a header."));
    for (const auto &r : message.recipients)
        if (!checkLine(r.name) || !checkLine(r.address))
            return fail(errc::InvalidText, QStringLiteral("A recipient holds a control character."));
    for (const auto &a : message.attachments)
        if (!checkLine(a.name))
            return fail(errc::InvalidText, QStringLiteral("An attachment name holds a control character."));

    try {
        const vmime::charset utf8(vmime::charsets::UTF_8);
        vmime::messageBuilder mb;
        const vmime::mailbox from(vmime::text(toStd(message.from.name), utf8),
                                  vmime::emailAddress(toStd(message.from.address)));
        mb.setExpeditor(from);
        // Recipients of any type other than Cc and Bcc go to To.
        for (const auto &r : message.recipients) {
            auto box = vmime::make_shared<vmime::mailbox>(vmime::text(toStd(r.name), utf8),
                                                          vmime::emailAddress(toStd(r.address)));
            if (r.type == RecipientType::Cc)
                mb.getCopyRecipients().appendAddress(box);
            else if (r.type == RecipientType::Bcc)
                mb.getBlindCopyRecipients().appendAddress(box);
            else
                mb.getRecipients().appendAddress(box);
        }
        mb.setSubject(vmime::text(toStd(message.subject), utf8));
        mb.getTextPart()->setCharset(utf8);
        // The body has its line ends normalised to CRLF and is marked UTF-8.
        mb.getTextPart()->setText(vmime::make_shared<vmime::stringContentHandler>(toStd(toCrlf(message.text))));
        for (const auto &a : message.attachments) {
            // An attachment without a MIME type is sent as generic binary data.
            const QString type = a.mimeType.isEmpty() ? QStringLiteral("application/octet-stream") : a.mimeType;
            vmime::shared_ptr<vmime::contentHandler> data;
            if (!a.path.isEmpty()) {
                // Encoded straight from the file while the message is generated.
                auto file = std::make_unique<std::ifstream>(QFile::encodeName(a.path).toStdString(), std::ios::binary);
                // The size is taken from the file system before streaming. The check below also
                // fails for a directory, since an ifstream may open one.
                const qint64 size = QFileInfo(a.path).size();
                if (!*file || !QFileInfo(a.path).isFile())
                    return fail(errc::AttachmentNotFound, QStringLiteral("The attachment \"%1\" cannot be read.").arg(a.path));
                // release() hands the stream to the adapter, which is told to own and delete it.
                // It is read only while generate runs, further down.
                auto stream = vmime::make_shared<vmime::utility::inputStreamPointerAdapter>(file.release(), true);
                data = vmime::make_shared<vmime::streamContentHandler>(stream, size_t(size));
            } else {
                data = vmime::make_shared<vmime::stringContentHandler>(
                    vmime::string(a.content.constData(), size_t(a.content.size())));
            }
            auto att = vmime::make_shared<vmime::defaultAttachment>(
                data, vmime::mediaType(toStd(type)), vmime::NULL_TEXT, vmime::word(toStd(a.name), utf8));
            mb.appendAttachment(att);
        }
        auto msg = mb.construct();
        auto &h = *msg->getHeader();
        // Blind copies travel in the SMTP envelope only.
        if (auto bcc = h.findField(vmime::fields::BCC))
            h.removeField(bcc);
        // Written in UTC with a GMT zone. The milliseconds are dropped because the header holds
        // whole seconds.
        const QDateTime utc = date.toUTC();
        const QDate d = utc.date();
        const QTime t = utc.time();
        h.Date()->setValue(vmime::datetime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(),
                                           vmime::datetime::GMT));
        h.MessageId()->setValue(vmime::messageId::generateId());
        if (message.receiptRequested) {
            vmime::mailboxList to;
            // Receipts are requested to the sender's own address.
            to.appendMailbox(vmime::make_shared<vmime::mailbox>(from));
            h.DispositionNotificationTo()->setValue(to);
        }
        QByteArray out;
        ByteArrayOutput os(out);
        msg->generate(os);
        return out;
    } catch (const std::bad_alloc &) {
        return fail(errc::BadMessage, QStringLiteral("The message is too large to be built in the memory available."));
    } catch (const std::exception &e) {
        return fail(errc::BadMessage, QStringLiteral("The message could not be built: %1").arg(QString::fromUtf8(e.what())));
    }
}

} // namespace messaging::mime
