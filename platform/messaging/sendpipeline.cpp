/*
 * Resolves recipients and sends the compose buffer through the session's engine, either directly
 * or from the send dialog. Both paths resolve each recipient against the live session core, build
 * the outgoing message, and run the engine's send through m_link.call.
 */
#include "platform/messaging/sendpipeline.h"

#include "platform/messaging/senddialog.h"
#include "platform/messaging/textcheck.h"

#include <optional>

namespace messaging {

// Fetches the live session itself, so it throws NotSignedOn when there is none.
Recipient SendPipeline::resolved(const Recipient &recipient)
{
    auto c = m_link.core();
    return resolved(*c, recipient);
}

Recipient SendPipeline::resolved(const SessionCore &c, const Recipient &r) const
{
    if (hasControls(r.name) || hasControls(r.address))
        raise(errc::InvalidText, QStringLiteral("A recipient's name or address holds a control character."));
    if (!r.address.isEmpty()) {
        if (!isAddress(r.address))
            raise(errc::UnknownRecipient, QStringLiteral("\"%1\" is not a mail address.").arg(r.address));
        return r;
    }
    // A recipient without an address is looked up by name; when the book gives no name, the
    // address is shown instead.
    const Mailbox m = take(c.addressBook().resolve(r.name));
    return Recipient{r.type, m.name.isEmpty() ? m.address : m.name, m.address};
}

ComposeBuffer SendPipeline::send(ComposeBuffer buffer, bool removePlaceholderChars)
{
    auto c = m_link.core();
    take(checkSendable(buffer));
    for (Recipient &r : buffer.recipients)
        r = resolved(*c, r);
    const Mailbox from{c->profile().displayName, c->profile().address};
    const OutgoingMessage out = take(outgoingMessage(buffer, from, removePlaceholderChars));
    // `out` is captured by value, so the job holds its own copy of the message.
    m_link.call<Done>(*c, QStringLiteral("Sending the message"),
                      [out](Engine &e, Progress &p) { return e.send(out, p); });
    return buffer;
}

ComposeBuffer SendPipeline::sendWithDialog(const ComposeBuffer &buffer)
{
    // Called only for its throw: without a live session the dialog never opens.
    m_link.core();
    // Set only by a send that returned; an accepted dialog without it still counts as unsent.
    std::optional<ComposeBuffer> sent;
    SendDialog dialog(
        buffer, [this, &sent](const ComposeBuffer &b) { sent = send(b, false); },
        [this](const Recipient &r) { return resolved(r); }, m_link.dialogParent());
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || !sent)
        raise(errc::UserCancel, QStringLiteral("The message was not sent."));
    return *sent;
}

} // namespace messaging
