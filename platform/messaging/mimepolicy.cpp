/*
 * Applies the shared display rules to the facts each engine gathers. headerLine filters text one
 * character at a time. attachmentName builds on it: it decodes and cleans the declared name first,
 * then falls back to the enclosed subject or to a name made from the section. isBodyText and
 * alternativeChoice only compare type, subtype and flags.
 */
#include "platform/messaging/mimepolicy.h"

#include "platform/messaging/mime.h"

namespace messaging::mime::policy {

namespace {

bool isDirectionOverride(char16_t u)
{
    return (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069);
}

bool isLineBreaker(char16_t u)
{
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
}

} // namespace

QString headerLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    bool blank = true; // drops blanks at the start
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Removed without leaving a blank, so "ab" with an override between the letters stays
        // "ab".
        if (isDirectionOverride(u))
            continue;
        // Each run of breakers and spaces yields at most one blank: the first emits it only after
        // a kept character, and the rest find blank already set. For example, "a \t\nb" becomes "a
        // b".
        if (isLineBreaker(u) || c.isSpace()) {
            if (!blank)
                out += u' ';
            blank = true;
            continue;
        }
        out += c;
        blank = false;
    }
    // Runs fold into one blank, so at most one can trail and a single chop suffices.
    if (out.endsWith(u' '))
        out.chop(1);
    return out;
}

bool isBodyText(const PartFacts &part)
{
    return part.type == QLatin1String("text")
        && (part.subtype == QLatin1String("plain") || part.subtype == QLatin1String("html"))
        && !part.dispositionAttachment && part.declaredName.isEmpty();
}

qsizetype alternativeChoice(const QList<PartFacts> &choices)
{
    if (choices.isEmpty())
        return -1;
    // Plain is searched across all choices before html, so the first text/plain wins even when an
    // html choice comes earlier.
    for (const QString &subtype : {QStringLiteral("plain"), QStringLiteral("html")})
        for (qsizetype i = 0; i < choices.size(); ++i)
            if (choices[i].type == QLatin1String("text") && choices[i].subtype == subtype)
                return i;
    // No text choice: the first part, whatever its type.
    return 0;
}

QString attachmentName(const PartFacts &part)
{
    // Encoded words are decoded before cleaning. A name that cleans to nothing, such as only
    // blanks or overrides, falls through to the fallbacks below.
    if (QString name = headerLine(mime::decodeHeaderText(part.declaredName.toUtf8())); !name.isEmpty())
        return name;
    if (part.type == QLatin1String("message")) {
        const QString subject = headerLine(part.attachedSubject);
        return (subject.isEmpty() ? QStringLiteral("message") : subject) + QStringLiteral(".eml");
    }
    QString extension = QStringLiteral(".bin");
    if (part.type == QLatin1String("text"))
        extension = part.subtype == QLatin1String("html") ? QStringLiteral(".html") : QStringLiteral(".txt");
    else if (part.type == QLatin1String("image") && !part.subtype.isEmpty())
        extension = QLatin1Char('.') + part.subtype;
    // An empty section counts as "1". For example, an unnamed image/png at section "2.3" becomes
    // "Section 2.3.png", and an unnamed application part becomes "Section 2.3.bin".
    return QStringLiteral("Section %1%2").arg(part.section.isEmpty() ? QStringLiteral("1") : part.section, extension);
}

} // namespace messaging::mime::policy
