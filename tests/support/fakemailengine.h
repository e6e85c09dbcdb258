#pragma once
// An in-memory messaging engine for the mail windows' tests, installed behind the real
// MapiSession/MapiMessages controls. Seed messages, script failures, read what was
// sent and deleted. The mailbox also points the service's profile and data folders at
// a private temporary folder for as long as it lives.

#include "platform/messaging/engine.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace fakes {

struct FakeMessage
{
    QString fromName;
    QString fromAddress;
    QString subject;
    QString text; // any line ends; the engine hands it out with CRLF
    QDateTime received = QDateTime(QDate(1999, 3, 2), QTime(15, 5));
    bool unread = true;
    bool receiptRequested = false;
    QList<messaging::Recipient> recipients;
    struct File
    {
        QString name;
        QByteArray content;
    };
    QList<File> attachments;
};

enum class Op { Open, List, Fetch, FetchAttachment, Delete, Send, Close };

class FakeMailbox
{
public:
    FakeMailbox();
    ~FakeMailbox();
    FakeMailbox(const FakeMailbox &) = delete;
    FakeMailbox &operator=(const FakeMailbox &) = delete;

    // Returns the new message's UID (ascending in the order added).
    quint32 add(const FakeMessage &message);
    // Another client removes the message (not counted as deleted through the engine).
    void removeElsewhere(quint32 uid);
    // The next call of that operation fails with this error (once).
    void failNext(Op op, int number, const QString &text);
    // Every call of that operation waits until release() (for progress window tests).
    void hold(Op op);
    void release();
    // Profiles needing a password accept only this one (default "secret").
    void setPassword(const QString &password);

    QList<messaging::OutgoingMessage> sent() const;
    QList<quint32> deletedUids() const;
    QList<quint32> uids() const;
    int calls(Op op) const;
    bool readFlagWritten() const; // markRead was called
    QString dataFolder() const { return m_dir.path(); }

    struct State;

private:
    QTemporaryDir m_dir;
    std::shared_ptr<State> m_state;
    QByteArray m_oldConfig, m_oldData;
};

} // namespace fakes
