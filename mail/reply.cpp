#include "mail/reply.h"

#include "mail/listformat.h"
#include "mail/maildesk.h"
#include "mail/module1.h"
#include "mail/newmsg.h"
#include "mail/recipients.h"
#include "platform/messaging.h"

#include <QPointer>

using platform::MapiMessages;

namespace Module1 {

QString BuildQuoteHeader(MapiMessages &messages)
{
    const QString crlf = QStringLiteral("\r\n");
    QString header;
    header += QString(25, u'-') + crlf;
    header += QStringLiteral("From: ") + messages.MsgOrigDisplayName() + crlf;
    header += QStringLiteral("To: ") + GetRecipientList(messages, MapiMessages::ToType) + crlf;
    header += QStringLiteral("Cc: ") + GetRecipientList(messages, MapiMessages::CcType) + crlf;
    header += QStringLiteral("Subject: ") + messages.MsgSubject() + crlf;
    header += QStringLiteral("Date: ") + FormatMessageDate(messages.MsgDateReceived(), 0) + crlf;
    header += crlf;
    return header;
}

} // namespace Module1

void Maildesk::SendCtl_Click(int index)
{
    MapiMessages &m = *MapiMess;
    // Every step may fail; a failure is passed over in silence and the next step runs.
    int answered = -1;
    try {
        answered = m.MsgIndex();
    } catch (const platform::Error &) {
    }

    // 1: the quoted answer, read from the answered message before the action.
    QString body;
    bool haveBody = false;
    if (index > MapiMessages::Compose) {
        try {
            body = Module1::BuildQuoteHeader(m);
            body += m.MsgNoteText();
            haveBody = true;
        } catch (const platform::Error &) {
        }
    }

    // 2: the service makes the compose buffer.
    try {
        m.setAction(index);
    } catch (const platform::Error &) {
    }

    // 3
    if (haveBody) {
        try {
            m.setMsgNoteText(body);
        } catch (const platform::Error &) {
        }
    }

    if (Module1::SendWithDialogs != 0) {
        // 4: the service's own dialog sends or drops it.
        try {
            m.setAction(MapiMessages::SendDialog);
        } catch (const platform::Error &) {
        }
        // The answered message is current again, for the next Reply or Print.
        if (answered >= 0) {
            try {
                m.setMsgIndex(answered);
            } catch (const platform::Error &) {
            }
        }
        return;
    }

    // 5: a composer on the compose buffer.
    QPointer<NewMsg> composer = new NewMsg;
    forms::runtime().load(composer);
    try {
        m.setMsgIndex(-1);
        Module1::DisplayMessage(-1, composer);
        if (composer)
            composer->adoptAttachments(index == MapiMessages::Forward ? answered : -1);
    } catch (const platform::Error &) {
    }
    if (composer && forms::runtime().isLoaded(composer) && composer->isHidden())
        Module1::ShowChildWindow(composer);
}
