#pragma once
// Printing mail messages on the printer surface: one ruled header block and the
// word-wrapped note text per message. PrintMessages (declared in module1.h) prints
// the active viewer's message or the list's selected lines as one job.

#include <QString>

namespace platform {
class MapiMessages;
}

namespace Module1 {

// Prints the current message of `messages`: thick rule, header block, thin rule,
// wrapped note text. Makes no page break of its own.
void PrintOneMessage(platform::MapiMessages &messages);

// Prints `text` word by word from the current position, each word after one blank,
// starting a new line when a word would pass the right margin (eight capital Z from
// the sheet's right edge). Does not end the last line.
void PrintWrappedText(QString text);

} // namespace Module1
