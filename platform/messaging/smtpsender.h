#pragma once
// The SMTP side of a profile: sending one message through its SMTP server.

#include "platform/messaging/profiles.h"
#include "platform/messaging/progress.h"
#include "platform/messaging/result.h"
#include "platform/messaging/values.h"

namespace messaging {

// Sends one message through the profile's SMTP server, with authentication (profile.user and the password) and TLS as configured.
// Runs on the calling worker thread and honours progress.cancelled() and the timeout.
Status smtpSend(const Profile &profile, const QString &password, const OutgoingMessage &message,
                Progress &progress);

// Checks what goes into MAIL FROM and RCPT TO before any connection is made: a sender,
// at least one recipient, and addresses that cannot end or extend an SMTP command.
Status checkEnvelope(const OutgoingMessage &message);

// Sends message bytes built already (mime::build) to the envelope's sender and
// recipients, so that a copy kept elsewhere is the very same message. Progress counts
// the bytes of DATA sent so far.
Status smtpSendBuilt(const Profile &profile, const QString &password, const OutgoingMessage &envelope,
                     const QByteArray &bytes, Progress &progress);

} // namespace messaging
