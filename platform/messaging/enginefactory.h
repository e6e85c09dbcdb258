#pragma once
// Making the engine for a profile: the local store or the IMAP engine, or what a test
// put in their place.

#include "platform/messaging/engine.h"
#include "platform/messaging/profiles.h"

#include <functional>
#include <memory>

namespace messaging {

// Picks the engine for a profile: the local store, or the IMAP engine.
std::unique_ptr<Engine> makeEngine(const Profile &profile);

// Replaces makeEngine's choice, e.g. with an in-memory engine in tests; an empty
// function restores the real engines.
using EngineFactory = std::function<std::unique_ptr<Engine>(const Profile &)>;
void setEngineFactory(EngineFactory factory);

// Defined by the IMAP engine (imap*.cpp).
std::unique_ptr<Engine> makeImapEngine(const Profile &profile);

} // namespace messaging
