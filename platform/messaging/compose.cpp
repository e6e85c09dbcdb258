#include "platform/messaging/compose.h"

#include <algorithm>
#include <set>

namespace messaging {

QString answerSubject(const QString &subject, ReplyKind kind)
{
    const QString prefix = kind == ReplyKind::Forward ? QStringLiteral("FW: ") : QStringLiteral("RE: ");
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
        const QString key = (r.address.isEmpty() ? r.name : r.address).toLower();
        if (key.isEmpty() || seen.contains(key))
            return;
        if (!r.address.isEmpty() && r.address.compare(ourAddress, Qt::CaseInsensitive) == 0)
            return;
        seen << key;
        out.append(r);
    };
    // The sender is answered even when it is ourselves (a reply to our own mail).
    if (!from.address.isEmpty() || !from.name.isEmpty()) {
        seen << (from.address.isEmpty() ? from.name : from.address).toLower();
        out.append(Recipient{RecipientType::To, from.name, from.address});
    }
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
    std::set<qsizetype, std::greater<>> positions;
    for (const ComposeAttachment &a : attachments)
        if (a.position >= 0 && a.position < text.size() && text.at(a.position) == u'*')
            positions.insert(a.position);
    QString out = text;
    for (qsizetype p : positions) // from the back, so earlier positions stay valid
        out.remove(p, 1);
    return out;
}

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

} // namespace messaging
