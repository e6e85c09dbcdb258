#pragma once
// The SMTP side of an IMAP profile; smtpSend() itself is declared in engine.h.

#include "platform/messaging/engine.h"

namespace messaging {

// Checks what goes into MAIL FROM and RCPT TO before any connection is made: a sender,
// at least one recipient, and addresses that cannot end or extend an SMTP command.
Status checkEnvelope(const OutgoingMessage &message);

} // namespace messaging
