#pragma once
// The SMTP side of an IMAP profile; smtpSend() itself is declared in engine.h.

#include "platform/messaging/engine.h"

namespace messaging {

// Checks what goes into MAIL FROM and RCPT TO before any connection is made: a sender,
// at least one recipient, and addresses that cannot end or extend an SMTP command.
Status checkEnvelope(const OutgoingMessage &message);

// Sends message bytes built already (mime::build) to the envelope's sender and
// recipients, so that a copy kept elsewhere is the very same message. Progress counts
// the bytes of DATA sent so far.
Status smtpSendBuilt(const Profile &profile, const QString &password, const OutgoingMessage &envelope,
                     const QByteArray &bytes, Progress &progress);

} // namespace messaging
