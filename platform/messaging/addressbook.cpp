/*
 * Resolves typed names against a list of mailboxes and keeps a profile's address book in a SQLite
 * file. resolveName accepts anything that parses as an address first, then tries exact and then
 * prefix name matches, ignoring case. AddressBook opens the file afresh on each call and creates
 * its table on first use. entries() adds local profiles whose address is not stored yet, then
 * sorts everything by name.
 */
#include "platform/messaging/addressbook.h"

#include "platform/messaging/profiles.h"
#include "platform/messaging/sqlite.h"
#include "platform/messaging/textcheck.h"
#include "platform/messaging/datafolders.h"

#include <algorithm>

namespace messaging {

Result<Mailbox> resolveName(const QString &name, const QList<Mailbox> &entries)
{
    const QString wanted = name.trimmed();
    // Controls are checked on the untrimmed name, so a trailing line break fails as InvalidText
    // instead of being trimmed away.
    if (hasControls(name))
        return fail(errc::InvalidText, QStringLiteral("The name \"%1\" holds a control character.").arg(stripControls(name)));
    if (wanted.isEmpty())
        return fail(errc::UnknownRecipient, QStringLiteral("An empty name cannot be resolved."));
    // A bare address or "Name <address>" resolves without the book; a bare address also becomes
    // its own name.
    if (auto mb = parseMailbox(wanted)) {
        if (mb->name.isEmpty())
            mb->name = mb->address;
        return *mb;
    }
    // Entries sharing an address, ignoring case, count once. One distinct address resolves and
    // several fail as ambiguous. None gives nullopt, so the caller tries the next, looser matcher.
    auto pick = [&](auto matches) -> std::optional<Result<Mailbox>> {
        QList<Mailbox> found;
        for (const Mailbox &e : entries)
            if (matches(e)) {
                bool dup = false;
                for (const Mailbox &f : found)
                    dup = dup || f.address.compare(e.address, Qt::CaseInsensitive) == 0;
                if (!dup)
                    found.append(e);
            }
        if (found.size() == 1)
            return Result<Mailbox>(found.first());
        if (found.size() > 1)
            return Result<Mailbox>(fail(errc::AmbiguousRecipient,
                                        QStringLiteral("The name \"%1\" matches several entries of the address book.").arg(wanted)));
        return std::nullopt;
    };
    // Exact names win over prefixes: with entries "Ann" and "Anna", "ann" resolves to Ann.
    if (auto r = pick([&](const Mailbox &e) { return e.name.compare(wanted, Qt::CaseInsensitive) == 0; }))
        return *r;
    if (auto r = pick([&](const Mailbox &e) { return e.name.startsWith(wanted, Qt::CaseInsensitive); }))
        return *r;
    return fail(errc::UnknownRecipient, QStringLiteral("The name \"%1\" is not in the address book.").arg(wanted));
}

AddressBook::AddressBook(const Profile &profile)
    : m_profile(profile), m_path(profileFolder(profile) + QStringLiteral("/addressbook.sqlite"))
{
}

// Creating the table when it is missing lets a profile without a book behave as an empty one.
static bool openBook(sql::Database &db, const QString &path)
{
    return db.open(path)
           && db.exec("CREATE TABLE IF NOT EXISTS entries (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                      " name TEXT NOT NULL, address TEXT NOT NULL)");
}

QList<Mailbox> AddressBook::entries() const
{
    QList<Mailbox> out;
    sql::Database db;
    // A book that cannot be opened is no error here: the list then holds only local profiles.
    if (openBook(db, m_path)) {
        auto st = db.prepare("SELECT name, address FROM entries");
        while (st.step())
            out.append(Mailbox{st.text(0), st.text(1)});
    }
    // A stored entry with the same address, ignoring case, wins over the profile's name.
    for (const Profile &p : ProfileStore().profiles()) {
        if (p.kind != Profile::Kind::Local || !isAddress(p.address))
            continue;
        const bool listed = std::any_of(out.cbegin(), out.cend(), [&](const Mailbox &m) {
            return m.address.compare(p.address, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            out.append(Mailbox{p.displayName.isEmpty() ? p.name : p.displayName, p.address});
    }
    std::stable_sort(out.begin(), out.end(), [](const Mailbox &a, const Mailbox &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

Status AddressBook::add(const Mailbox &entry)
{
    if (hasControls(entry.name) || hasControls(entry.address))
        return fail(errc::InvalidText, QStringLiteral("Names and addresses may not hold control characters."));
    if (entry.name.trimmed().isEmpty())
        return fail(errc::InvalidText, QStringLiteral("The entry needs a name."));
    if (!isAddress(entry.address.trimmed()))
        return fail(errc::InvalidText, QStringLiteral("\"%1\" is not a mail address.").arg(entry.address));
    sql::Database db;
    if (!openBook(db, m_path))
        return fail(errc::StoreFailure, QStringLiteral("The address book could not be opened: %1").arg(db.errorText()));
    auto st = db.prepare("INSERT INTO entries (name, address) VALUES (?, ?)");
    st.bind(1, entry.name.trimmed()).bind(2, entry.address.trimmed());
    st.step();
    // The insert counts as written only when the statement reports done after its step.
    if (!st.done())
        return fail(errc::StoreFailure, QStringLiteral("The address book could not be written: %1").arg(db.errorText()));
    return Done{};
}

} // namespace messaging
