#pragma once
// The local store engine: one SQLite database per profile holding each message's
// envelope columns (for listing) and its raw MIME text. Delivery between local
// profiles writes straight into the other profile's database; other addresses go
// through the profile's SMTP server when it names one.

#include "platform/messaging/engine.h"
#include "platform/messaging/profiles.h"
#include "platform/messaging/sqlite.h"

namespace messaging {

class LocalEngine : public Engine
{
public:
    // allProfiles: the profiles known at sign-on, for finding local recipients.
    LocalEngine(Profile profile, QList<Profile> allProfiles);

    Status open(const QString &password, Progress &progress) override;
    Result<QList<Envelope>> listInbox(Progress &progress) override;
    Result<MessageContent> fetchMessage(quint32 uid, Progress &progress) override;
    Result<QByteArray> fetchAttachment(quint32 uid, const Attachment &attachment, Progress &progress) override;
    Status markRead(quint32 uid, Progress &progress) override;
    Status deleteMessage(quint32 uid, Progress &progress) override;
    Status send(const OutgoingMessage &message, Progress &progress) override;
    void close() override;

    static QString databasePath(const Profile &profile);
    // Adds one raw message to a profile's store as newly arrived (unread). Used for
    // local delivery, the welcome message and seeding test and benchmark stores.
    static Status deliver(sql::Database &db, const QByteArray &raw, const QDateTime &arrival);
    // The same with the envelope columns given (seeding large stores without parsing).
    static Status insert(sql::Database &db, const QByteArray &raw, const Mailbox &from, const QString &subject,
                         const QList<Recipient> &recipients, bool hasAttachments, const QDateTime &arrival);
    static bool createSchema(sql::Database &db);

private:
    // Runs one fixed statement with the UID as its only parameter.
    Status changeOne(const char *statement, quint32 uid, const QString &what);

    Profile m_profile;
    QList<Profile> m_all;
    QString m_password; // for the SMTP server only; kept in memory for the session
    sql::Database m_db;
};

} // namespace messaging
