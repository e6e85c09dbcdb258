/*
 * Classifies UTF-16 units as controls; the address and mailbox checks refuse any text containing
 * one before applying their patterns. The wipe overloads zero a secret with explicit_bzero, which
 * the compiler may not drop as a dead store.
 */
#include "platform/messaging/textcheck.h"

#include <QRegularExpression>

#include <string.h>

namespace messaging {

namespace {
bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    // Covers C0, DEL, C1 (0x80–0x9f) and the Unicode line and paragraph separators U+2028 and
    // U+2029.
    return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
}
} // namespace

bool hasControls(const QString &text)
{
    for (const QChar c : text)
        if (isControl(c))
            return true;
    return false;
}

QString stripControls(const QString &text)
{
    QString out = text;
    for (QChar &c : out)
        if (isControl(c))
            c = u' ';
    return out;
}

void wipe(QString &secret)
{
    // Zeroing data() of a shared string would detach it and clear only a copy, so zeroing happens
    // only for the sole owner.
    if (secret.isDetached() && !secret.isEmpty()) {
        explicit_bzero(secret.data(), size_t(secret.size()) * sizeof(QChar));
        secret.resize(0);
    } else {
        secret = QString();
    }
}

void wipe(QByteArray &secret)
{
    if (secret.isDetached() && !secret.isEmpty()) {
        explicit_bzero(secret.data(), size_t(secret.size()));
        secret.resize(0);
    } else {
        secret = QByteArray();
    }
}

void wipe(std::string &secret)
{
    if (!secret.empty())
        explicit_bzero(secret.data(), secret.size());
    secret.clear();
}

bool isAddress(const QString &text)
{
    // Exactly one @ with at least one character on each side; for example, "a@b" matches and
    // "a@b@c" does not.
    static const QRegularExpression re(QStringLiteral("^[^\\s<>@,;\"()\\[\\]\\\\]+@[^\\s<>@,;\"()\\[\\]\\\\]+$"));
    return !hasControls(text) && re.match(text).hasMatch();
}

std::optional<Mailbox> parseMailbox(const QString &text)
{
    const QString t = text.trimmed();
    if (hasControls(t))
        return std::nullopt;
    if (isAddress(t))
        return Mailbox{QString(), t};
    // "Ann <a@b>" captures "Ann " as group 1 and "a@b" as group 2.
    static const QRegularExpression re(QStringLiteral("^(.*)<([^<>]+)>$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QString address = m.captured(2).trimmed();
    if (!isAddress(address))
        return std::nullopt;
    QString name = m.captured(1).trimmed();
    // Removes one pair of enclosing quotes, so "\"Ann Lee\"" becomes Ann Lee; inner escapes are
    // left as they are.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2).trimmed();
    return Mailbox{name, address};
}

} // namespace messaging
