// GetToken over any text and delimiter: the tokens and delimiters it cuts off give the
// text back, and every cut makes the text shorter, so a loop over it ends. The same text
// read as the To box's names (what AddRecipients does): every name cut shortens the
// text, and a name written as a box writes it reads back as itself.
#include "check.h"

#include "mail/recipients.h"

#include <QStringList>

#include <cstdint>

using fuzzcheck::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (input.isEmpty())
        return 0;
    const QChar delimiter = input.front();
    QString text = input.mid(1);
    const QString original = text;
    QStringList tokens;
    while (!text.isEmpty()) {
        const qsizetype before = text.size();
        tokens.append(Module1::GetToken(text, delimiter));
        require(text.size() < before);
        require(!tokens.back().contains(delimiter));
    }
    // A text ending in the delimiter loses only that last delimiter.
    const QString joined = tokens.join(delimiter);
    require(joined == original || joined + delimiter == original);

    QString box = original;
    while (!box.isEmpty()) {
        const qsizetype before = box.size();
        const QString name = Module1::NextRecipientName(box);
        require(box.size() < before);
        if (!name.isEmpty() && name == name.trimmed()) {
            QString written = Module1::RecipientBoxName(name);
            require(Module1::NextRecipientName(written) == name);
        }
    }
    return 0;
}
