/*
 * Picks the engine for a profile: a factory set through setEngineFactory wins when non-empty;
 * otherwise IMAP profiles get the IMAP engine, and all others a LocalEngine over every stored
 * profile.
 */
#include "platform/messaging/enginefactory.h"

#include "platform/messaging/localstore.h"
#include "platform/messaging/mime.h"

namespace messaging {

namespace {
EngineFactory &engineFactory()
{
    static EngineFactory factory;
    return factory;
}
} // namespace

void setEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

std::unique_ptr<Engine> makeEngine(const Profile &profile)
{
    mime::initialise();
    if (engineFactory())
        return engineFactory()(profile);
    if (profile.kind == Profile::Kind::Imap)
        return makeImapEngine(profile);
    return std::make_unique<LocalEngine>(profile, ProfileStore().profiles());
}

} // namespace messaging
