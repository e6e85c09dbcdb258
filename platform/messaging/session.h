#pragma once
// One signed-on session: its profile, its engine behind a worker thread, its address
// book and its attachment folder. MapiSession holds it; MapiMessages finds it by id.

#include "platform/messaging/addressbook.h"
#include "platform/messaging/engine.h"
#include "platform/messaging/profiles.h"
#include "platform/messaging/spool.h"
#include "platform/messaging/worker.h"

#include <memory>

namespace messaging {

class SessionCore
{
public:
    SessionCore(Profile profile, std::unique_ptr<Engine> engine);
    // Ends the session quietly (Ending::Quiet) if end() was not called.
    ~SessionCore();

    qint32 id() const { return m_id; }
    const Profile &profile() const { return m_profile; }
    SessionWorker &worker() { return *m_worker; }
    AttachmentSpool &spool() { return m_spool; }
    AddressBook addressBook() const { return AddressBook(m_profile); }
    bool ended() const { return m_ended; }

    // Makes the session findable by id (and by profile for sharing).
    static void publish(const std::shared_ptr<SessionCore> &core);
    static std::shared_ptr<SessionCore> byId(qint32 id);
    static std::shared_ptr<SessionCore> liveFor(const QString &profileName);

    // Closes the engine (never fails), removes the attachment folder, and withdraws
    // the id so that every control holding it is signed off. Quiet is for destructors:
    // the engine is closed on its thread without a progress window or event loop here.
    enum class Ending { WithProgress, Quiet };
    void end(Ending how = Ending::WithProgress);

private:
    qint32 m_id;
    Profile m_profile;
    std::unique_ptr<SessionWorker> m_worker;
    AttachmentSpool m_spool;
    bool m_ended = false;
    bool m_published = false; // signed on: end() then signs off
};

} // namespace messaging
