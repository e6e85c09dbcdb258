/*
 * Implements the local engine over one SQLite database per profile. The messages table keeps
 * listing columns plus the raw MIME text, and the meta table keeps one-off flags. deliver parses
 * raw bytes and then goes through insert. open creates the schema and posts a welcome message
 * once. listInbox reads only the listing columns, while fetchMessage and fetchAttachment parse the
 * raw blob on demand. send splits recipients into local profiles, which are written straight into
 * their databases, and remote addresses, which go to SMTP. open must come first, because the other
 * calls use m_db.
 */
#include "platform/messaging/localstore.h"

#include "platform/messaging/mime.h"
#include "platform/messaging/datafolders.h"
#include "platform/messaging/smtpsender.h"
#include "platform/messaging/textcheck.h"

#include <QHash>


namespace messaging {

namespace {

// Recipients in one column: fields split by unit separators, records by record
// separators. Controls were already blanked by the parser, so neither can occur inside.
QString packRecipients(const QList<Recipient> &list)
{
    QString out;
    for (const Recipient &r : list) {
        // Bcc recipients are left out of the stored column, so they never show in listings or
        // unpack again. Each record is the type's enum number, the name and the address.
        if (r.type == RecipientType::Bcc)
            continue;
        if (!out.isEmpty())
            out += QChar(0x1e);
        out += QString::number(int(r.type)) + QChar(0x1f) + r.name + QChar(0x1f) + r.address;
    }
    return out;
}

QList<Recipient> unpackRecipients(const QString &text)
{
    QList<Recipient> out;
    // An empty column means no recipients. Without this return, splitting "" would give one empty
    // record, which the field count check would then drop.
    if (text.isEmpty())
        return out;
    for (const QStringView rec : QStringView(text).split(QChar(0x1e))) {
        const auto f = rec.split(QChar(0x1f));
        if (f.size() != 3)
            continue;
        // Only the number 2 reads back as Cc; any other stored type becomes To. A record that does
        // not split into exactly three fields is skipped.
        out.append(Recipient{f[0] == u"2" ? RecipientType::Cc : RecipientType::To, f[1].toString(), f[2].toString()});
    }
    return out;
}

EngineError storeError(const sql::Database &db, const QString &what)
{
    // The what text follows "while" in the message, so callers pass a phrase such as "storing a
    // message".
    return fail(errc::StoreFailure, QStringLiteral("The local message store failed while %1: %2").arg(what, db.errorText()));
}

QByteArray welcomeMessage(const Profile &profile)
{
    OutgoingMessage m;
    m.from = Mailbox{QStringLiteral("Cindervale Messaging"), QStringLiteral("postmaster@localhost")};
    m.recipients.append(Recipient{RecipientType::To, profile.displayName, profile.address});
    m.subject = QStringLiteral("Welcome to Cindervale Messaging");
    m.text = QStringLiteral(
        "Welcome!\n\n"
        "This is your local message store. Mail sent between the profiles on this computer "
        "is delivered here at once, without a server.\n\n"
        "To reach other people, add an IMAP and SMTP account in the logon dialog, "
        "or name an SMTP server in this profile.\n");
    auto built = mime::build(m);
    // A failed build yields an empty array. open then delivers nothing but still marks the store
    // as welcomed.
    return built ? built.value() : QByteArray();
}

} // namespace

LocalEngine::LocalEngine(Profile profile, QList<Profile> allProfiles)
    : m_profile(std::move(profile)), m_all(std::move(allProfiles))
{
}

QString LocalEngine::databasePath(const Profile &profile)
{
    return profileFolder(profile) + QStringLiteral("/store.sqlite");
}

bool LocalEngine::createSchema(sql::Database &db)
{
    // IF NOT EXISTS lets this run on every open, and before each delivery into another profile's
    // database, without failing when the tables exist. AUTOINCREMENT keeps SQLite from reusing the
    // uid of a deleted row. received holds milliseconds since the epoch.
    return db.exec("CREATE TABLE IF NOT EXISTS messages ("
                   " uid INTEGER PRIMARY KEY AUTOINCREMENT,"
                   " unread INTEGER NOT NULL DEFAULT 1,"
                   " from_name TEXT NOT NULL DEFAULT '',"
                   " from_address TEXT NOT NULL DEFAULT '',"
                   " subject TEXT NOT NULL DEFAULT '',"
                   " received INTEGER NOT NULL,"
                   " recipients TEXT NOT NULL DEFAULT '',"
                   " size INTEGER NOT NULL DEFAULT 0,"
                   " has_attachments INTEGER NOT NULL DEFAULT 0,"
                   " raw BLOB NOT NULL)")
           && db.exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)");
}

Status LocalEngine::deliver(sql::Database &db, const QByteArray &raw, const QDateTime &arrival)
{
    const mime::ParsedMessage parsed = mime::parse(raw);
    // Sender, subject, recipients and the attachment flag come from the parsed text. The arrival
    // time comes from the caller, not from the message's own headers.
    return insert(db, raw, parsed.from, parsed.subject, parsed.recipients, !parsed.content.attachments.isEmpty(),
                  arrival);
}

Status LocalEngine::insert(sql::Database &db, const QByteArray &raw, const Mailbox &from, const QString &subject,
                           const QList<Recipient> &recipients, bool hasAttachments, const QDateTime &arrival)
{
    // unread is fixed at 1 in the statement, so every inserted message starts unread. size is the
    // byte count of the raw text.
    auto st = db.prepare("INSERT INTO messages (unread, from_name, from_address, subject, received, recipients,"
                         " size, has_attachments, raw) VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?)");
    st.bind(1, from.name)
        .bind(2, from.address)
        .bind(3, subject)
        .bind(4, arrival.toMSecsSinceEpoch())
        .bind(5, packRecipients(recipients))
        .bind(6, qint64(raw.size()))
        .bind(7, qint64(hasAttachments ? 1 : 0))
        .bind(8, raw);
    st.step();
    if (!st.done())
        return storeError(db, QStringLiteral("storing a message"));
    return Done{};
}

Status LocalEngine::open(const QString &password, Progress &progress)
{
    progress.report(QStringLiteral("Opening the message store"), 0);
    // A failure to open and a failure to create the tables both report as "opening".
    if (!m_db.open(databasePath(m_profile)) || !createSchema(m_db))
        return storeError(m_db, QStringLiteral("opening"));
    // Kept only when there is an SMTP server to sign on to.
    if (m_profile.smtp.isSet())
        m_password = password;

    auto seen = m_db.prepare("SELECT value FROM meta WHERE key = 'welcomed'");
    // The 'welcomed' row is written only after the welcome was delivered. If delivery fails, the
    // method returns before marking, and the welcome is tried again on the next open.
    if (!seen.step()) {
        const QByteArray welcome = welcomeMessage(m_profile);
        if (!welcome.isEmpty()) {
            if (auto st = deliver(m_db, welcome, QDateTime::currentDateTimeUtc()); !st)
                return st.error();
        }
        auto mark = m_db.prepare("INSERT OR REPLACE INTO meta (key, value) VALUES ('welcomed', '1')");
        mark.step();
    }
    return Done{};
}

Result<QList<Envelope>> LocalEngine::listInbox(Progress &progress)
{
    if (!m_db.isOpen())
        return fail(errc::NotSignedOn, QStringLiteral("The message store is not open."));
    QList<Envelope> out;
    {
        // The count only sizes the list ahead of reading; if it fails, the rows are still read.
        auto count = m_db.prepare("SELECT count(*) FROM messages");
        if (count.step())
            out.reserve(qsizetype(count.int64(0)));
    }
    auto st = m_db.prepare("SELECT uid, unread, from_name, from_address, subject, received, recipients, size,"
                           " has_attachments FROM messages ORDER BY uid");
    // Most messages share their recipient list (the user's own address): decode each
    // distinct list once and let the rows share it.
    QHash<QString, QList<Recipient>> recipientLists;
    while (st.step()) {
        Envelope e;
        e.uid = quint32(st.int64(0));
        e.unread = st.int64(1) != 0;
        e.from = Mailbox{st.text(2), st.text(3)};
        e.subject = st.text(4);
        // Milliseconds stored by insert are read back as UTC.
        e.received = QDateTime::fromMSecsSinceEpoch(st.int64(5), Qt::UTC);
        const QString packed = st.text(6);
        auto known = recipientLists.constFind(packed);
        if (known == recipientLists.cend())
            known = recipientLists.insert(packed, unpackRecipients(packed));
        // Rows with the same packed text receive the same decoded QList. Qt shares its data
        // implicitly, so each list is decoded once.
        e.recipients = *known;
        e.size = st.int64(7);
        e.hasAttachments = st.int64(8) != 0;
        out.append(std::move(e));
        // Runs when the row count is a multiple of 4096 (4096, 8192, ...): cancellation is checked
        // and progress reported at that pace, not for every row.
        if ((out.size() & 4095) == 0) {
            if (progress.cancelled())
                return fail(errc::UserCancel, QStringLiteral("Cancelled."));
            progress.report(QStringLiteral("Reading the inbox"), out.size());
        }
    }
    // step() returns false both at the end of the rows and on an error; failed() tells the two
    // apart.
    if (st.failed())
        return storeError(m_db, QStringLiteral("listing the inbox"));
    return out;
}

Result<MessageContent> LocalEngine::fetchMessage(quint32 uid, Progress &progress)
{
    auto st = m_db.prepare("SELECT raw FROM messages WHERE uid = ?");
    st.bind(1, qint64(uid));
    // No row means either a store error or a uid that is gone, for example deleted by another
    // call. The two cases give different error codes.
    if (!st.step()) {
        if (st.failed())
            return storeError(m_db, QStringLiteral("reading a message"));
        return fail(errc::MessageGone, QStringLiteral("The message is no longer in the store."));
    }
    progress.report(QStringLiteral("Reading the message"), 1);
    // The whole raw message is parsed on each call; nothing here caches the result.
    return mime::parse(st.blob(0)).content;
}

Result<QByteArray> LocalEngine::fetchAttachment(quint32 uid, const Attachment &attachment, Progress &progress)
{
    // An attachment already loaded is returned without reading the store.
    if (attachment.loaded)
        return attachment.content;
    auto content = fetchMessage(uid, progress);
    if (!content)
        return content.error();
    for (const Attachment &a : content.value().attachments)
        if (a.name == attachment.name && (attachment.partId.isEmpty() || a.partId == attachment.partId))
            return a.content;
    return fail(errc::MessageGone, QStringLiteral("The attachment is no longer in the message."));
}

// Success depends only on the statement completing. A uid that matches no row, for example one
// already deleted, still returns Done.
Status LocalEngine::changeOne(const char *statement, quint32 uid, const QString &what)
{
    auto st = m_db.prepare(statement);
    st.bind(1, qint64(uid));
    st.step();
    if (!st.done())
        return storeError(m_db, what);
    return Done{};
}

Status LocalEngine::markRead(quint32 uid, Progress &)
{
    return changeOne("UPDATE messages SET unread = 0 WHERE uid = ?", uid, QStringLiteral("marking a message read"));
}

Status LocalEngine::deleteMessage(quint32 uid, Progress &)
{
    return changeOne("DELETE FROM messages WHERE uid = ?", uid, QStringLiteral("deleting a message"));
}

Status LocalEngine::send(const OutgoingMessage &message, Progress &progress)
{
    QList<Profile> localTargets;
    OutgoingMessage remote = message;
    remote.recipients.clear();
    for (const Recipient &r : message.recipients) {
        bool local = false;
        for (const Profile &p : m_all) {
            // Addresses are matched without regard to case, and only against Local profiles. The
            // first matching profile claims the recipient. The name check gives each profile one
            // copy even when it is addressed twice, for example in To and Cc.
            if (p.kind == Profile::Kind::Local && p.address.compare(r.address, Qt::CaseInsensitive) == 0) {
                bool dup = false;
                for (const Profile &t : localTargets)
                    dup = dup || t.name == p.name;
                if (!dup)
                    localTargets.append(p);
                local = true;
                break;
            }
        }
        if (!local)
            remote.recipients.append(r);
    }
    // Refuse before delivering anything, so a failed send leaves no partial copies.
    if (!remote.recipients.isEmpty() && !m_profile.smtp.isSet()) {
        QStringList names;
        for (const Recipient &r : remote.recipients)
            names << r.address;
        return fail(errc::SendFailure,
                    QStringLiteral("This profile delivers only to local addresses and names no SMTP server: %1")
                        .arg(names.join(QStringLiteral(", "))));
    }

    // Built once from the original message with all its recipients. The SMTP send and every local
    // copy use these same bytes.
    auto raw = mime::build(message);
    if (!raw)
        return raw.error();

    if (!remote.recipients.isEmpty()) {
        // The same bytes as the local copies, sent to the remote recipients only; Bcc
        // recipients stay out of the headers, the envelope still carries them.
        if (auto st = smtpSendBuilt(m_profile, m_password, remote, raw.value(), progress); !st)
            return st;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    int n = 0;
    for (const Profile &target : localTargets) {
        // Cancelling is honoured only before the first local delivery, and only when nothing went
        // out by SMTP. Once remote mail is sent, the local copies are delivered regardless.
        if (progress.cancelled() && n == 0 && remote.recipients.isEmpty())
            return fail(errc::UserCancel, QStringLiteral("Cancelled."));
        progress.report(QStringLiteral("Delivering"), ++n);
        // A copy for the sending profile itself goes through the already open m_db instead of a
        // second connection. Names are compared without regard to case.
        if (target.name.compare(m_profile.name, Qt::CaseInsensitive) == 0) {
            if (auto st = deliver(m_db, raw.value(), now); !st)
                return st;
            continue;
        }
        // The other profile's database is opened for this one delivery. Its tables are created if
        // that profile has never been opened.
        sql::Database other;
        if (!other.open(databasePath(target)) || !createSchema(other))
            return storeError(other, QStringLiteral("delivering to %1").arg(target.address));
        if (auto st = deliver(other, raw.value(), now); !st)
            return st;
    }
    return Done{};
}

void LocalEngine::close()
{
    // Replaces the open database with an unopened one and wipes the kept SMTP password, so any
    // later call fails until open runs again.
    m_db = sql::Database();
    wipe(m_password);
}

} // namespace messaging
