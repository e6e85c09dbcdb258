#pragma once
// A profile that signs on as "alice" to a scripted IMAP server on 127.0.0.1.

#include "platform/messaging/profiles.h"

namespace testsupport {

inline messaging::Profile scriptedImapProfile(quint16 port, messaging::Security security = messaging::Security::None)
{
    messaging::Profile p;
    p.name = QStringLiteral("scripted");
    p.kind = messaging::Profile::Kind::Imap;
    p.user = QStringLiteral("alice");
    p.imap = messaging::ServerEndpoint{QStringLiteral("127.0.0.1"), port, security};
    return p;
}

} // namespace testsupport
