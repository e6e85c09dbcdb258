#include "mail/recipients.h"

#include "platform/messaging.h"

namespace Module1 {

QString GetToken(QString &text, QChar delimiter)
{
    const qsizetype at = text.indexOf(delimiter);
    if (at < 0) {
        QString all;
        all.swap(text);
        return all;
    }
    const QString token = text.left(at);
    text.remove(0, at + 1);
    return token;
}

QString GetRecipientList(platform::MapiMessages &messages, int type)
{
    QString list;
    const int count = messages.RecipCount();
    for (int i = 0; i < count; ++i) {
        messages.setRecipIndex(i);
        if (messages.RecipType() == type)
            list += QLatin1Char(';') + messages.RecipDisplayName();
    }
    if (!list.isEmpty())
        list.remove(0, 1);
    return list;
}

} // namespace Module1
