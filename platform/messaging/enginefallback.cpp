// Weak stand-ins for the IMAP engine and the SMTP sender, so the library links before
// those are built; the real definitions in imap*.cpp and smtp*.cpp take precedence.
#include "platform/messaging/engine.h"

namespace messaging {

__attribute__((weak)) std::unique_ptr<Engine> makeImapEngine(const Profile &)
{
    return nullptr;
}

__attribute__((weak)) Status smtpSend(const Profile &, const QString &, const OutgoingMessage &, Progress &)
{
    return fail(errc::SendFailure, QStringLiteral("This service cannot send through an SMTP server."));
}

} // namespace messaging
