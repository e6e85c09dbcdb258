#pragma once
// Sending the compose buffer: its recipients resolved through the session's address
// book, the outgoing message built (attachments read), and the engine's send, with or
// without the service's send dialog.

#include "platform/messaging/compose.h"
#include "platform/messaging/sessionlink.h"

namespace messaging {

class SendPipeline
{
public:
    explicit SendPipeline(SessionLink &link) : m_link(link) {}

    // Sends `buffer`; returns it with its recipients resolved. Throws platform::Error.
    ComposeBuffer send(ComposeBuffer buffer, bool removePlaceholderChars);
    // Lets the user edit and send `buffer` in the service's send dialog; returns what
    // was sent. Closing the dialog unsent throws errc::UserCancel.
    ComposeBuffer sendWithDialog(const ComposeBuffer &buffer);
    // A recipient with a checked address: its own, or the address book's for its name.
    Recipient resolved(const Recipient &recipient);

private:
    Recipient resolved(const SessionCore &core, const Recipient &recipient) const;

    SessionLink &m_link;
};

} // namespace messaging
