// GetToken over any text and delimiter: the tokens and delimiters it cuts off give the
// text back, and every cut makes the text shorter, so a loop over it ends.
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
    return 0;
}
