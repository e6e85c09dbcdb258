#pragma once
// Shared text and recipient routines of the mail module.

#include <QString>

namespace platform {
class MapiMessages;
}

namespace Module1 {

// Cuts the text before the first `delimiter` off `text` and returns it; `text` keeps
// what follows the delimiter. Without a delimiter, returns the whole text and leaves
// `text` empty.
QString GetToken(QString &text, QChar delimiter);

// The display names of the current message's recipients of `type` (1 To, 2 Cc),
// joined by ";" with no blank. Leaves RecipIndex at the last recipient.
QString GetRecipientList(platform::MapiMessages &messages, int type);

} // namespace Module1
