#pragma once
// The one engine interface behind the two messaging controls.
//
// Threads: an engine is made on the GUI thread by makeEngine() (enginefactory.h), then
// moved into the session's worker (see worker.h); from then on every call, close() and
// the destructor run on that worker thread only. Nothing here touches widgets.
// Failures are values (result.h); the controls turn them into platform::Error.

#include "platform/messaging/progress.h"
#include "platform/messaging/result.h"
#include "platform/messaging/values.h"

namespace messaging {

class Engine
{
public:
    virtual ~Engine() = default;

    // Signs on. The password is empty for a profile that needs none. Verifies TLS
    // where the profile asks for it and never sends the password in the clear.
    virtual Status open(const QString &password, Progress &progress) = 0;
    // Asks the server for newly arrived mail (MapiSess.DownloadMail). May do nothing.
    virtual Status downloadNewMail(Progress &progress) { return Done{}; }
    // The inbox in arrival order (oldest first), as one snapshot.
    virtual Result<QList<Envelope>> listInbox(Progress &progress) = 0;
    // The body and the attachment list; never sets the read flag. Attachments may come
    // back not loaded; fetchAttachment() gets their content then.
    virtual Result<MessageContent> fetchMessage(quint32 uid, Progress &progress) = 0;
    virtual Result<QByteArray> fetchAttachment(quint32 uid, const Attachment &attachment, Progress &progress) = 0;
    virtual Status markRead(quint32 uid, Progress &progress) = 0;
    // Removes exactly this message (UID EXPUNGE where the server offers it).
    virtual Status deleteMessage(quint32 uid, Progress &progress) = 0;
    virtual Status send(const OutgoingMessage &message, Progress &progress) = 0;
    // Ends the session; never fails, also when the network is down.
    virtual void close() = 0;
};

} // namespace messaging
