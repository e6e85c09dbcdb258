#pragma once
// Starting an outgoing message from the main window's toolbar: compose, reply, reply
// all and forward, and the quoted header block put ahead of an answered message.

#include <QString>

namespace platform {
class MapiMessages;
}

namespace Module1 {

// The seven CRLF-ended lines quoting the current message: a rule of 25 dashes,
// "From: ", "To: ", "Cc: ", "Subject: ", "Date: " (long style) and an empty line.
QString BuildQuoteHeader(platform::MapiMessages &messages);

} // namespace Module1
