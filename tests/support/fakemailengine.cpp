/*
 * Backs the mail tests with an engine whose data all lives in one shared State. FakeMailbox seeds
 * and inspects that State from the test, and each FakeEngine that the factory builds for a profile
 * reads and changes the same State under its mutex, so calls from other threads see one consistent
 * mailbox. Every engine operation except markRead and close first goes through State::enter, which
 * counts the call, blocks while the operation is held and hands back a one-shot scripted failure.
 * While a FakeMailbox lives, the two messaging environment variables point into its temporary
 * folder and the factory builds fakes; its destructor releases held calls and restores both.
 */
#include "fakemailengine.h"

#include "platform/messaging/mime.h"
#include "platform/messaging/enginefactory.h"
#include "platform/messaging/profiles.h"

#include <QFile>

#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <map>

namespace fakes {

using namespace messaging;

struct FakeMailbox::State
{
    mutable QMutex mutex;
    QWaitCondition released;
    std::map<quint32, FakeMessage> messages;
    quint32 nextUid = 1;
    // One pending failure per operation; failNext on the same operation again overwrites it.
    std::map<Op, EngineError> failures;
    std::map<Op, int> calls;
    QList<Op> held;
    // Set by release() and cleared by hold(); while it is true, held operations pass straight
    // through.
    bool releasedFlag = false;
    QString password = QStringLiteral("secret");
    QList<OutgoingMessage> sent;
    QList<quint32> deleted;
    bool markReadCalled = false;

    // Counts the call, waits while held, and hands back a scripted failure if any.
    std::optional<EngineError> enter(Op op, Progress &progress)
    {
        QMutexLocker lock(&mutex);
        ++calls[op];
        // Waits in 20 ms slices with the mutex released, so a cancel through progress is noticed
        // within about 20 ms even if release() never comes.
        while (held.contains(op) && !releasedFlag) {
            released.wait(&mutex, 20);
            if (progress.cancelled())
                return fail(errc::UserCancel, QStringLiteral("Cancelled."));
        }
        // The failure is erased once handed out, so only the next call fails; a call that returns
        // early on cancel leaves it pending.
        auto it = failures.find(op);
        if (it == failures.end())
            return std::nullopt;
        EngineError e = it->second;
        failures.erase(it);
        return e;
    }
};

namespace {

class FakeEngine : public Engine
{
public:
    FakeEngine(std::shared_ptr<FakeMailbox::State> state, Profile profile)
        : m_state(std::move(state)), m_profile(std::move(profile))
    {
    }

    Status open(const QString &password, Progress &p) override
    {
        // The password is compared only after enter, so a held or failing Open never checks it.
        if (auto e = m_state->enter(Op::Open, p))
            return *e;
        QMutexLocker lock(&m_state->mutex);
        if (m_profile.needsPassword() && password != m_state->password)
            return fail(errc::LoginFailure, QStringLiteral("The user name or password is wrong."));
        return Done{};
    }

    Result<QList<Envelope>> listInbox(Progress &p) override
    {
        if (auto e = m_state->enter(Op::List, p))
            return *e;
        QMutexLocker lock(&m_state->mutex);
        QList<Envelope> out;
        // The map is ordered by UID, so the inbox lists messages in the order they were added.
        for (const auto &[uid, m] : m_state->messages) {
            Envelope e;
            e.uid = uid;
            e.unread = m.unread;
            e.from = Mailbox{m.fromName, m.fromAddress};
            e.subject = m.subject;
            e.received = m.received;
            e.recipients = m.recipients;
            e.hasAttachments = !m.attachments.isEmpty();
            out.append(e);
        }
        return out;
    }

    Result<MessageContent> fetchMessage(quint32 uid, Progress &p) override
    {
        if (auto e = m_state->enter(Op::Fetch, p))
            return *e;
        QMutexLocker lock(&m_state->mutex);
        auto it = m_state->messages.find(uid);
        if (it == m_state->messages.end())
            return fail(errc::MessageGone, QStringLiteral("The message is gone."));
        MessageContent c;
        c.noteText = mime::toCrlf(it->second.text);
        c.receiptRequested = it->second.receiptRequested;
        int i = 0;
        for (const auto &f : it->second.attachments) {
            Attachment a;
            a.name = f.name;
            a.mimeType = QStringLiteral("application/octet-stream");
            a.size = f.content.size();
            // Part ids start at "2": the first attachment gets 2 (++i makes 1, plus 1), the second
            // 3; fetchAttachment subtracts 2 to get back the list index.
            a.partId = QString::number(++i + 1);
            a.loaded = false; // served by fetchAttachment, like a lazy IMAP engine
            c.attachments.append(a);
        }
        return c;
    }

    Result<QByteArray> fetchAttachment(quint32 uid, const Attachment &attachment, Progress &p) override
    {
        if (auto e = m_state->enter(Op::FetchAttachment, p))
            return *e;
        QMutexLocker lock(&m_state->mutex);
        auto it = m_state->messages.find(uid);
        // Part id "2" gives index 0; a non-numeric id converts to 0 and gives -2, which is refused
        // below.
        const int index = attachment.partId.toInt() - 2;
        if (it == m_state->messages.end() || index < 0 || index >= it->second.attachments.size())
            return fail(errc::MessageGone, QStringLiteral("The attachment is gone."));
        return it->second.attachments.at(index).content;
    }

    // Skips enter, so markRead is never counted in calls(), held or failed; an unknown UID still
    // returns Done.
    Status markRead(quint32 uid, Progress &) override
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->markReadCalled = true;
        if (auto it = m_state->messages.find(uid); it != m_state->messages.end())
            it->second.unread = false;
        return Done{};
    }

    Status deleteMessage(quint32 uid, Progress &p) override
    {
        if (auto e = m_state->enter(Op::Delete, p))
            return *e;
        QMutexLocker lock(&m_state->mutex);
        // erase returns 0 when the UID is already gone, e.g. after removeElsewhere, and then the
        // UID is not added to deleted.
        if (m_state->messages.erase(uid) == 0)
            return fail(errc::MessageGone, QStringLiteral("The message is gone."));
        m_state->deleted.append(uid);
        return Done{};
    }

    Status send(const OutgoingMessage &message, Progress &p) override
    {
        if (auto e = m_state->enter(Op::Send, p))
            return *e;
        QMutexLocker lock(&m_state->mutex);
        // The copy gets each attached file's bytes before it is recorded; a path that cannot be
        // opened leaves that attachment's content as the window gave it.
        OutgoingMessage copy = message;
        for (OutgoingAttachment &a : copy.attachments) // as the real engines stream it
            if (!a.path.isEmpty()) {
                QFile f(a.path);
                if (f.open(QIODevice::ReadOnly))
                    a.content = f.readAll();
            }
        m_state->sent.append(copy);
        return Done{};
    }

    // Only counted: close is never held and never fails.
    void close() override
    {
        QMutexLocker lock(&m_state->mutex);
        ++m_state->calls[Op::Close];
    }

private:
    std::shared_ptr<FakeMailbox::State> m_state;
    Profile m_profile;
};

} // namespace

FakeMailbox::FakeMailbox() : m_state(std::make_shared<State>())
{
    // The old values are saved before being overwritten so the destructor can put them back.
    m_oldConfig = qgetenv("CINDERVALE_MESSAGING_CONFIG");
    m_oldData = qgetenv("CINDERVALE_MESSAGING_DATA");
    qputenv("CINDERVALE_MESSAGING_CONFIG", (m_dir.path() + QStringLiteral("/profiles.ini")).toUtf8());
    qputenv("CINDERVALE_MESSAGING_DATA", (m_dir.path() + QStringLiteral("/data")).toUtf8());
    // The factory captures the State by shared pointer, so an engine that outlives the mailbox
    // still holds a valid State.
    auto state = m_state;
    setEngineFactory([state](const Profile &profile) { return std::make_unique<FakeEngine>(state, profile); });
    // A profiles file, as after the first run: a fresh setup's first logon asks.
    messaging::ProfileStore().profiles();
}

FakeMailbox::~FakeMailbox()
{
    // Released first so no engine call stays blocked in enter once the mailbox is gone.
    release();
    setEngineFactory({});
    auto restore = [](const char *name, const QByteArray &old) {
        // An empty saved value counts as unset, so a variable that was set to an empty string ends
        // up removed.
        if (old.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, old);
    };
    restore("CINDERVALE_MESSAGING_CONFIG", m_oldConfig);
    restore("CINDERVALE_MESSAGING_DATA", m_oldData);
}

quint32 FakeMailbox::add(const FakeMessage &message)
{
    QMutexLocker lock(&m_state->mutex);
    // UIDs start at 1 and only grow; a removed UID is never handed out again.
    const quint32 uid = m_state->nextUid++;
    m_state->messages.emplace(uid, message);
    return uid;
}

void FakeMailbox::removeElsewhere(quint32 uid)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->messages.erase(uid);
}

void FakeMailbox::failNext(Op op, int number, const QString &text)
{
    QMutexLocker lock(&m_state->mutex);
    // Stored under the lock because an engine on another thread may be reading failures in enter.
    m_state->failures[op] = EngineError{number, text};
}

void FakeMailbox::hold(Op op)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->held.append(op);
    // Clearing the flag makes the operations held from now on block again after an earlier
    // release().
    m_state->releasedFlag = false;
}

void FakeMailbox::release()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->held.clear();
    m_state->releasedFlag = true;
    // wakeAll lets waiters go at once instead of at the end of their 20 ms slice.
    m_state->released.wakeAll();
}

void FakeMailbox::setPassword(const QString &password)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->password = password;
}

QList<OutgoingMessage> FakeMailbox::sent() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->sent;
}

QList<quint32> FakeMailbox::deletedUids() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->deleted;
}

QList<quint32> FakeMailbox::uids() const
{
    QMutexLocker lock(&m_state->mutex);
    QList<quint32> out;
    for (const auto &[uid, m] : m_state->messages)
        out.append(uid);
    return out;
}

int FakeMailbox::calls(Op op) const
{
    QMutexLocker lock(&m_state->mutex);
    auto it = m_state->calls.find(op);
    // An operation never called reports 0 without adding an entry to the map.
    return it == m_state->calls.end() ? 0 : it->second;
}

bool FakeMailbox::readFlagWritten() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->markReadCalled;
}

} // namespace fakes
