#pragma once
// Where the service keeps its data on disk.

#include "platform/messaging/profiles.h"

#include <QString>

namespace messaging {

// The service's data folder: $CINDERVALE_MESSAGING_DATA when set (tests), else
// QStandardPaths::GenericDataLocation + "/cindervale-messaging". Created 0700 on demand.
QString dataFolder();
// A per-profile folder inside it, named safely whatever the profile's name holds.
QString profileFolder(const Profile &profile);

} // namespace messaging
