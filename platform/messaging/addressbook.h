#pragma once
// The address book of a profile (a small SQLite file in the profile's folder) and the
// name resolution rules over it. Used on the GUI thread: the file is tiny.

#include "platform/messaging/profiles.h"
#include "platform/messaging/values.h"

#include <QList>

namespace messaging {

// A name that is an address (or "Name <address>") resolves to itself; otherwise a
// case-insensitive match of the entries' names: exact first, then a unique prefix.
// Several matches fail as ambiguous, none as unknown; an empty name never resolves.
Result<Mailbox> resolveName(const QString &name, const QList<Mailbox> &entries);

class AddressBook
{
public:
    explicit AddressBook(const Profile &profile);

    // Stored entries followed by the local profiles not already listed, sorted by name.
    QList<Mailbox> entries() const;
    // Refuses empty names, controls and malformed addresses.
    Status add(const Mailbox &entry);

    Result<Mailbox> resolve(const QString &name) const { return resolveName(name, entries()); }

private:
    Profile m_profile;
    QString m_path;
};

} // namespace messaging
