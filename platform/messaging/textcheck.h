#pragma once
// Checks on text that comes from users and from messages: control characters and
// addresses. Plain functions, no widgets.

#include "platform/messaging/values.h"

#include <QString>

#include <optional>
#include <string>

namespace messaging {

// CR, LF, tabs and every other C0/C1 control or DEL.
bool hasControls(const QString &text);
// The same characters replaced by blanks.
QString stripControls(const QString &text);

// Zeroes a secret's bytes where this holder is their only owner, then empties it and
// keeps the (zeroed) allocation. A buffer shared with another holder is only let go:
// writing to it would copy it first and zero the copy, leaving the original as it was.
void wipe(QString &secret);
void wipe(QByteArray &secret);
void wipe(std::string &secret);

// "local@domain" with no blanks, no angle brackets and no controls.
bool isAddress(const QString &text);
// "Name <local@domain>" or a bare address; nullopt for anything else.
std::optional<Mailbox> parseMailbox(const QString &text);

} // namespace messaging
