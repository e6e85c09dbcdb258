/*
 * Converts between the To and Cc box text and the recipient list of the main window's messages
 * control, always on whatever message is current there. FillRecipientBoxes reads the To and Cc
 * recipients, quotes any name that would not read back whole, and gives a composer the name and
 * address pairs. BuildRecipients later clears the list and rebuilds it from the boxes through
 * AddRecipients. AddRecipients cuts names with NextRecipientName and gives a name its remembered
 * address when one matches.
 */
#include "mail/recipients.h"

#include "mail/maildesk.h"
#include "mail/newmsg.h"
#include "platform/forms.h"
#include "platform/messaging.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace Module1 {

QString GetToken(QString &text, QChar delimiter)
{
    const qsizetype at = text.indexOf(delimiter);
    if (at < 0) {
        QString all;
        // Swapping hands the whole text to the result and leaves the caller's string empty, as the
        // contract needs.
        all.swap(text);
        return all;
    }
    const QString token = text.left(at);
    // The delimiter goes too: "a;b" returns "a" and leaves "b".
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
    // Each name was added with a leading ";", so dropping the first character turns ";A;B" into
    // "A;B"; an empty list stays empty.
    if (!list.isEmpty())
        list.remove(0, 1);
    return list;
}

QString RecipientBoxName(const QString &name)
{
    // For example, Smith; J holds ";" and is written as "Smith; J" in quotes, and any quote inside
    // is doubled so NextRecipientName reads it back as one.
    if (!name.contains(u';') && !name.trimmed().startsWith(u'"'))
        return name;
    QString quoted = name;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString NextRecipientName(QString &text)
{
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    if (start < text.size() && text.at(start) == u'"') {
        // A quoted name runs to the quote that is not doubled; only blanks may follow
        // it before the ";". Anything else is read the plain way.
        QString name;
        qsizetype i = start + 1;
        bool closed = false;
        for (; i < text.size(); ++i) {
            if (text.at(i) != u'"') {
                name += text.at(i);
            } else if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                name += u'"';
                ++i;
            } else {
                closed = true;
                ++i;
                break;
            }
        }
        if (closed) {
            qsizetype j = i;
            while (j < text.size() && text.at(j).isSpace())
                ++j;
            // For example, with the text "Doe; J" ; Bob the name is Doe; J, j stops at the ";",
            // and the removal leaves " Bob".
            if (j == text.size() || text.at(j) == u';') {
                // When the closing quote ends the text, j equals the size, and min keeps the
                // removal inside the string.
                text.remove(0, std::min(j + 1, text.size()));
                return name.trimmed();
            }
        }
    }
    // An unclosed quote, or text after the closing quote, is read the plain way: "a"b;c gives "a"b
    // with its quotes.
    return GetToken(text, QLatin1Char(';')).trimmed();
}

namespace {

QString boxText(QWidget *window, const char *name)
{
    // Either box kind is read; a missing box or a box of another kind reads as empty.
    QWidget *box = window->findChild<QWidget *>(QLatin1String(name));
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
        return plain->toPlainText();
    return QString();
}

void setBoxText(QWidget *window, const char *name, const QString &text)
{
    if (auto *line = window->findChild<QLineEdit *>(QLatin1String(name))) {
        line->setText(text);
        // The list starts showing from its first name, even when it is longer than the box.
        line->setCursorPosition(0);
    }
}

} // namespace

void FillRecipientBoxes(QWidget *window)
{
    Maildesk *main = forms::runtime().get<Maildesk>();
    platform::MapiMessages &m = *main->MapiMess;
    QStringList to, cc;
    QList<KnownAddress> known;
    const int count = m.RecipCount();
    for (int i = 0; i < count; ++i) {
        m.setRecipIndex(i);
        const int type = m.RecipType();
        const QString name = m.RecipDisplayName();
        if (type == platform::MapiMessages::ToType)
            to << RecipientBoxName(name);
        else if (type == platform::MapiMessages::CcType)
            cc << RecipientBoxName(name);
        else
            continue;
        // Only To and Cc recipients reach this point. The pair keeps the raw display name, not the
        // quoted box form, because NextRecipientName returns the name unquoted.
        if (const QString address = m.RecipAddress(); !address.isEmpty())
            known.append({name, address});
    }
    setBoxText(window, "txtTo", to.join(u';'));
    setBoxText(window, "txtcc", cc.join(u';'));
    if (auto *composer = qobject_cast<NewMsg *>(window))
        composer->setKnownAddresses(known);
}

void ClearRecipients(platform::MapiMessages &messages)
{
    // Deletes one recipient per action until the control reports none left.
    while (messages.RecipCount() != 0)
        messages.setAction(platform::MapiMessages::DeleteRecipient);
}

void AddRecipients(QString text, platform::MapiMessages &messages, int type, bool resolve,
                   QList<KnownAddress> *known)
{
    // Non-empty text always adds at least one recipient, because the loop runs before it tests the
    // text.
    if (text.isEmpty())
        return;
    // k starts at the current count, so each name goes to the next index after the recipients
    // already there.
    int k = messages.RecipCount();
    do {
        messages.setRecipIndex(k);
        const QString name = NextRecipientName(text);
        messages.setRecipDisplayName(name);
        if (known) {
            for (qsizetype i = 0; i < known->size(); ++i) {
                if (known->at(i).name == name) {
                    // takeAt uses up the pair, so the same name typed twice takes remembered pairs
                    // in their stored order.
                    messages.setRecipAddress(known->takeAt(i).address);
                    break;
                }
            }
        }
        if (resolve)
            messages.setAction(platform::MapiMessages::ResolveName);
        messages.setRecipType(type);
        ++k;
    } while (!text.isEmpty());
}

void BuildRecipients(QWidget *window, bool resolve)
{
    platform::MapiMessages &m = *forms::runtime().get<Maildesk>()->MapiMess;
    QList<KnownAddress> known;
    auto *composer = qobject_cast<NewMsg *>(window);
    if (composer)
        known = composer->knownAddresses();
    ClearRecipients(m);
    // To is built before Cc, both from the same copy: a name in both boxes gives To the first
    // matching pair, and Cc the next one if there is one.
    AddRecipients(boxText(window, "txtTo"), m, platform::MapiMessages::ToType, resolve, composer ? &known : nullptr);
    AddRecipients(boxText(window, "txtcc"), m, platform::MapiMessages::CcType, resolve, composer ? &known : nullptr);
}

} // namespace Module1
