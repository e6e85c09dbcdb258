// The two messaging controls over the session core. Every action validates first and
// commits its change only after the engine succeeded, so a failure or a cancel leaves
// the counts, the indexes and the compose buffer as they were.
#include "platform/messaging.h"

#include "platform/messaging/addressbookdialog.h"
#include "platform/messaging/compose.h"
#include "platform/messaging/logondialog.h"
#include "platform/messaging/mime.h"
#include "platform/messaging/profiles.h"
#include "platform/messaging/senddialog.h"
#include "platform/messaging/session.h"
#include "platform/messaging/textcheck.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <limits>

using messaging::ComposeAttachment;
using messaging::ComposeBuffer;
using messaging::Done;
using messaging::Engine;
using messaging::Envelope;
using messaging::MessageContent;
using messaging::Progress;
using messaging::Recipient;
using messaging::RecipientType;
using messaging::Result;
using messaging::SessionCore;
namespace errc = messaging::errc;

namespace {

// Both overloads end by throwing platform::Error with a number and a text, so callers can use them
// as the last statement of a branch without returning a value.
[[noreturn]] void raise(int number, const QString &text) { throw platform::Error(number, text); }
[[noreturn]] void raise(const messaging::EngineError &e) { throw platform::Error(e.number, e.text); }

// Unwraps an engine Result: an error is rethrown as platform::Error with the engine's number and
// text, otherwise the value is moved out, which keeps the callers as straight-line code.
template <class T> T take(Result<T> r)
{
    if (!r)
        raise(r.error());
    return std::move(r).value();
}

// Dialogs and progress windows fall back to the application's active window when no parent was
// given (a null pointer).
QWidget *parentOr(QWidget *w) { return w ? w : QApplication::activeWindow(); }

// Guards single-line fields; `what` only names the field in the message, e.g. "The subject may not
// hold line breaks…".
void checkLine(const QString &text, const char *what)
{
    if (messaging::hasControls(text))
        raise(errc::InvalidText, QStringLiteral("The %1 may not hold line breaks or other control characters.")
                                     .arg(QLatin1String(what)));
}

} // namespace

// ======================================================================= MapiSession

namespace platform {

MapiSession::MapiSession(QObject *parent) : QObject(parent) {}

// Ends the core only when this control holds its last reference, so a session shared through
// liveFor keeps running for its other holders; exceptions are swallowed because a throwing
// destructor would terminate the program.
MapiSession::~MapiSession()
{
    try {
        if (m_core && m_core.use_count() == 1)
            m_core->end();
    } catch (...) {
        // A destructor signs off quietly.
    }
}

QString MapiSession::UserName() const { return m_userName; }
void MapiSession::setUserName(const QString &name) { m_userName = name; }
QString MapiSession::Password() const { return m_password; }
void MapiSession::setPassword(const QString &password) { m_password = password; }
bool MapiSession::LogonUI() const { return m_logonUI; }
void MapiSession::setLogonUI(bool on) { m_logonUI = on; }
bool MapiSession::DownloadMail() const { return m_downloadMail; }
void MapiSession::setDownloadMail(bool on) { m_downloadMail = on; }
bool MapiSession::NewSession() const { return m_newSession; }
void MapiSession::setNewSession(bool on) { m_newSession = on; }
void MapiSession::setDialogParent(QWidget *parent) { m_dialogParent = parent; }

// Zero stands for "not signed on": either there is no core or the held core has ended;
// MessageStore::core() treats a zero id the same way.
qint32 MapiSession::SessionID() const { return m_core && !m_core->ended() ? m_core->id() : 0; }

void MapiSession::setAction(int code)
{
    if (code == SignOff) {
        // Always ends the session here; a shared session lives on for its other holders.
        if (m_core) {
            // Moving out clears m_core before end() runs, so SessionID reads 0 afterwards even if
            // end() throws.
            auto core = std::move(m_core);
            if (core.use_count() == 1)
                core->end();
        }
        return;
    }
    // Only SignOn and SignOff are known; anything else is rejected.
    if (code != SignOn)
        raise(errc::InvalidAction, QStringLiteral("Unknown session action %1.").arg(code));
    // An ended core reports id 0, so it passes this check and its stale reference is dropped on
    // the next line.
    if (SessionID() != 0)
        raise(errc::InvalidAction, QStringLiteral("The session is already signed on."));
    m_core.reset();

    messaging::ProfileStore store;
    // A fresh setup has no profiles file yet: its first logon shows the dialog, so that
    // the profile list and "New Profile..." are in view.
    const bool fresh = !QFileInfo::exists(messaging::ProfileStore::settingsPath());
    // The profile is looked up by the UserName property; with no match `profile` is empty and the
    // dialog path below decides what happens.
    std::optional<messaging::Profile> profile = store.find(m_userName);
    QWidget *parent = parentOr(m_dialogParent);
    // The dialog is needed in three cases: no such profile, a profile that needs a password while
    // Password is empty, or a fresh setup with LogonUI on. Example: profile "Work" needs a
    // password, Password is "", LogonUI is false, so needDialog is true and the code below raises
    // LoginFailure.
    const bool needDialog = !profile || (profile->needsPassword() && m_password.isEmpty()) || (fresh && m_logonUI);

    // Opens or shares a session: without NewSession a live core for the same profile name is
    // reused; otherwise an engine is made and opened on the worker, a failed core is ended so it
    // is never published, and a successful one is published so later logons can share it.
    auto open = [&](const messaging::Profile &chosen, const QString &password) -> Result<std::shared_ptr<SessionCore>> {
        if (!m_newSession) {
            if (auto shared = SessionCore::liveFor(chosen.name))
                return shared;
        }
        std::unique_ptr<Engine> engine = messaging::makeEngine(chosen);
        if (!engine)
            return messaging::fail(errc::NetworkFailure,
                                   QStringLiteral("This program cannot reach the server of the profile \"%1\".").arg(chosen.name));
        auto core = std::make_shared<SessionCore>(chosen, std::move(engine));
        core->worker().setDialogParent(parent);
        const bool download = m_downloadMail;
        // The password and the download flag are captured by value because the call runs on the
        // worker; a failed open skips the download and returns its error.
        auto opened = core->worker().call<Done>(QStringLiteral("Signing on"), [password, download](Engine &e, Progress &p) {
            auto st = e.open(password, p);
            if (st && download)
                return e.downloadNewMail(p);
            return st;
        });
        // The core must be ended here, otherwise a half-opened session would stay alive.
        if (!opened) {
            core->end();
            return opened.error();
        }
        SessionCore::publish(core);
        return core;
    };

    if (needDialog) {
        // Without LogonUI no dialog may be shown, so the reason is raised instead: ProfileNotFound
        // when the name matched nothing, LoginFailure when a password is missing.
        if (!m_logonUI) {
            if (!profile)
                raise(errc::ProfileNotFound, QStringLiteral("There is no messaging profile named \"%1\".").arg(m_userName));
            raise(errc::LoginFailure, QStringLiteral("The profile \"%1\" needs a password.").arg(profile->name));
        }
        // Each try runs while the dialog is up: a failure is shown in it and it stays
        // open with the password typed; cancelling after one reports that failure.
        std::shared_ptr<SessionCore> core;
        std::optional<messaging::EngineError> failure;
        auto choice = messaging::LogonDialog::ask(
            profile ? profile->name : m_userName, parent,
            [&](const messaging::Profile &chosen, const QString &password) -> QString {
                // An empty password in the dialog falls back to the Password property.
                auto opened = open(chosen, password.isEmpty() ? m_password : password);
                if (!opened) {
                    failure = opened.error();
                    return opened.error().text;
                }
                core = opened.value();
                // A success clears any earlier failure, so that failure is not raised later.
                failure.reset();
                return QString();
            });
        // Both a confirmed choice and an opened core are required; after a cancel the last failed
        // try is raised if there was one, otherwise UserCancel.
        if (!choice || !core) {
            if (failure)
                raise(*failure);
            raise(errc::UserCancel, QStringLiteral("The logon was cancelled."));
        }
        m_core = core;
        return;
    }

    // No dialog is needed here, so `profile` is set and the stored password is used directly.
    auto opened = open(*profile, m_password);
    if (!opened)
        raise(opened.error());
    m_core = opened.value();
}

} // namespace platform

// ======================================================================= MapiMessages

namespace messaging {

// Backs MapiMessages. It holds the session id, a snapshot of the inbox, per-row date texts,
// fetched contents by UID, the compose buffer and the three cursor indexes; msgIndex -1 selects
// the compose buffer instead of a received message.
class MessageStore
{
public:
    // Zero means no session; core() refuses every engine action until it is set.
    qint32 sessionId = 0;
    bool fetchUnreadOnly = false;
    QList<Envelope> list; // the snapshot, keyed by UID
    // Runs parallel to `list`, row for row: fetch resizes it to the same length and remove drops
    // the same row. A null entry has not been formatted yet.
    QList<QString> dateTexts; // MsgDateReceived per row, made on first read
    // The local zone read once per fetch: converting through Qt::LocalTime asks the C
    // library, which checks the zone file on disk at every call.
    QTimeZone zone;
    // The zone's offset over [offsetFrom, offsetUntil) in ms since the epoch: asking the
    // zone costs more than the rest of a list line, and the offset only changes at a
    // transition.
    qint64 offsetFrom = 0;
    // offsetFrom == offsetUntil means an empty interval, so the next localOffset asks the zone
    // again.
    qint64 offsetUntil = 0;
    // The cached offset; it is valid only while the interval above is not empty.
    int offsetSecs = 0;
    // The last day written, "yyyy/MM/dd ", as an inbox holds runs of the same day.
    qint64 lastDay = std::numeric_limits<qint64>::min();
    // Eleven characters with no terminator; it is copied by count, never read as a C string.
    char dayText[11] = {};
    // Contents already fetched, keyed by UID so they survive a refetch when the message is still
    // listed.
    QHash<quint32, MessageContent> contents;
    ComposeBuffer compose;
    int msgIndex = -1;
    int recipIndex = 0;
    int attIndex = 0;
    QPointer<QWidget> dialogParent;
    // callEngine compares this before and after each call; fetch, remove and resetSession each
    // bump it.
    quint64 generation = 0; // changes whenever the list is replaced or reset

    // Runs one engine call. The progress window's loop lets other handlers run
    // meanwhile; if one of them signed this control off or replaced its list, the
    // answer no longer fits and the action fails instead of using stale indexes.
    template <class T>
    T callEngine(SessionCore &c, const QString &what, std::function<Result<T>(Engine &, Progress &)> fn)
    {
        // Snapshot taken before the call, because the worker call runs an event loop in which
        // setSessionID, fetch or remove may run.
        const quint64 before = generation;
        const qint32 id = sessionId;
        Result<T> r = c.worker().call<T>(what, std::move(fn));
        // Any change means the rows and indexes this action relies on may now refer to other
        // messages, so the answer is thrown away.
        if (generation != before || sessionId != id)
            raise(errc::NotSignedOn, QStringLiteral("The message list changed while the service was busy."));
        return take(std::move(r));
    }

    // Looks up the live core by id on every action, so a session ended elsewhere is reported here;
    // progress windows are also parented to this control's dialog parent.
    std::shared_ptr<SessionCore> core() const
    {
        if (sessionId == 0)
            raise(errc::NotSignedOn, QStringLiteral("The messaging control is not signed on."));
        auto c = SessionCore::byId(sessionId);
        if (!c)
            raise(errc::NotSignedOn, QStringLiteral("The messaging session has ended."));
        c->worker().setDialogParent(parentOr(dialogParent));
        return c;
    }

    bool composing() const { return msgIndex < 0; }

    // The local zone's offset at `received` (valid, any spec), in seconds.
    int localOffset(const QDateTime &received)
    {
        // A default QTimeZone is invalid, which holds until the first fetch; conversion then goes
        // through the slower local-time path on every call.
        if (!zone.isValid())
            return received.toLocalTime().offsetFromUtc();
        const qint64 at = received.toMSecsSinceEpoch();
        // Cache hit: `at` lies inside the last computed interval, so the zone is not asked.
        if (at >= offsetFrom && at < offsetUntil)
            return offsetSecs;
        offsetSecs = zone.offsetFromUtc(received);
        if (zone.hasTransitions()) {
            // The transition at or before `at`, and the first after it; none: unbounded.
            const QDateTime before = zone.previousTransition(received.addMSecs(1)).atUtc;
            const QDateTime after = zone.nextTransition(received).atUtc;
            offsetFrom = before.isValid() ? before.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
            offsetUntil = after.isValid() ? after.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
            // A bound on the wrong side of `at` would make later hits use a wrong offset, so the
            // cache is emptied instead.
            if (offsetFrom > at || offsetUntil <= at)
                offsetFrom = offsetUntil = 0; // not trusted: ask every time
        } else {
            offsetFrom = offsetUntil = 0;
        }
        return offsetSecs;
    }

    // "yyyy/MM/dd hh:mm" of `received` in local time.
    QString localDateText(const QDateTime &received)
    {
        constexpr qint64 kDayMs = 86'400'000;
        // Shifts UTC ms into local ms so that plain day arithmetic gives the local wall clock;
        // e.g. 00:30 UTC at +02:00 becomes 02:30.
        const qint64 local = received.toMSecsSinceEpoch() + qint64(localOffset(received)) * 1000;
        // Floor division, also for instants before 1970: local = -1 ms gives day = -((1 +
        // 86399999) / 86400000) = -1 and msOfDay = 86399999, which formats as 23:59 of the
        // previous day.
        const qint64 day = local >= 0 ? local / kDayMs : -((-local + kDayMs - 1) / kDayMs);
        const int msOfDay = int(local - day * kDayMs);
        // The date prefix is rebuilt only when the day changes, which an inbox sorted by date
        // rarely does.
        if (day != lastDay) {
            const QDate date = QDate::fromJulianDay(day + 2440588); // 1970-01-01
            int y = 0, m = 0, d = 0;
            date.getDate(&y, &m, &d);
            if (y < 0 || y > 9999) // outside the fixed layout: the general formatter
                return QString::asprintf("%04d/%02d/%02d %02d:%02d", y, m, d, msOfDay / 3'600'000,
                                         msOfDay / 60'000 % 60);
            // Each digit is written by hand; y = 2024 gives '2', '0', '2', '4'. The range check
            // above keeps y at four digits.
            dayText[0] = char('0' + y / 1000);
            dayText[1] = char('0' + y / 100 % 10);
            dayText[2] = char('0' + y / 10 % 10);
            dayText[3] = char('0' + y % 10);
            dayText[4] = '/';
            dayText[5] = char('0' + m / 10);
            dayText[6] = char('0' + m % 10);
            dayText[7] = '/';
            dayText[8] = char('0' + d / 10);
            dayText[9] = char('0' + d % 10);
            dayText[10] = ' ';
            lastDay = day;
        }
        const int hour = msOfDay / 3'600'000;
        const int minute = msOfDay / 60'000 % 60;
        // Sixteen characters: the eleven-character day prefix plus "hh:mm". For msOfDay =
        // 30,600,000 this gives hour 8 and minute 30, so "08:30".
        QString text(16, Qt::Uninitialized);
        // Writes straight into the QString's UTF-16 buffer; copy_n widens the ASCII bytes of
        // dayText one by one.
        char16_t *out = reinterpret_cast<char16_t *>(text.data());
        std::copy_n(dayText, 11, out);
        out[11] = char16_t('0' + hour / 10);
        out[12] = char16_t('0' + hour % 10);
        out[13] = u':';
        out[14] = char16_t('0' + minute / 10);
        out[15] = char16_t('0' + minute % 10);
        return text;
    }

    // Requires a received message to be selected (msgIndex ≥ 0); every caller checks composing()
    // first.
    const Envelope &envelope() const { return list.at(msgIndex); }

    void requireCompose() const
    {
        if (!composing())
            raise(errc::ReadOnlyMessage, QStringLiteral("A received message cannot be changed."));
    }

    // Fetches a message body at most once per UID; the returned reference points into `contents`
    // and stays usable only until that hash is changed.
    const MessageContent &content()
    {
        const quint32 uid = envelope().uid;
        auto it = contents.constFind(uid);
        if (it != contents.cend())
            return *it;
        auto c = core();
        MessageContent fetched = callEngine<MessageContent>(
            *c, QStringLiteral("Reading the message"),
            [uid](Engine &e, Progress &p) { return e.fetchMessage(uid, p); });
        return *contents.insert(uid, std::move(fetched));
    }

    // Recipients of the current message: the compose buffer's, or a received one's To and Cc.
    QList<Recipient> recipients() const { return composing() ? compose.recipients : envelope().recipients; }

    // Range-checks against whichever recipient list is current, whether the compose buffer's or
    // the received message's.
    const Recipient recipient() const
    {
        const QList<Recipient> r = recipients();
        if (recipIndex < 0 || recipIndex >= r.size())
            raise(errc::InvalidIndex, QStringLiteral("There is no recipient at index %1.").arg(recipIndex));
        return r.at(recipIndex);
    }

    // Like recipient(), but writable, and only for the compose buffer.
    Recipient &composeRecipient()
    {
        requireCompose();
        if (recipIndex < 0 || recipIndex >= compose.recipients.size())
            raise(errc::InvalidIndex, QStringLiteral("There is no recipient at index %1.").arg(recipIndex));
        return compose.recipients[recipIndex];
    }

    // For a received message this may fetch the body through the engine just to count its
    // attachments.
    int attachmentCount() { return composing() ? int(compose.attachments.size()) : int(content().attachments.size()); }

    void checkAttachmentIndex()
    {
        if (attIndex < 0 || attIndex >= attachmentCount())
            raise(errc::InvalidIndex, QStringLiteral("There is no attachment at index %1.").arg(attIndex));
    }

    ComposeAttachment &composeAttachment()
    {
        requireCompose();
        checkAttachmentIndex();
        return compose.attachments[attIndex];
    }

    // Index == count appends a new empty item to the compose buffer's list.
    template <class List>
    void selectOrAppend(List &composeList, int count, int index, int &current, const char *what)
    {
        // Appending is allowed only while composing: with count 2, index 2 on a received message
        // raises ReadOnlyMessage.
        if (index == count && !composing())
            raise(errc::ReadOnlyMessage, QStringLiteral("A received message cannot be changed."));
        // Valid indexes are 0..count. With count 2, indexes 0 and 1 select an item, 2 appends an
        // empty one, and 3 is rejected.
        if (index < 0 || index > count)
            raise(errc::InvalidIndex, QStringLiteral("There is no %1 at index %2.").arg(QLatin1String(what)).arg(index));
        if (index == count)
            composeList.append(typename List::value_type());
        current = index;
    }

    // Used when the session id changes; the generation bump makes an engine call still running for
    // the old session fail. The compose buffer is kept.
    void resetSession()
    {
        ++generation;
        list.clear();
        dateTexts.clear();
        contents.clear();
        msgIndex = -1;
        recipIndex = 0;
        attIndex = 0;
    }

    // ---------------------------------------------------------------- actions

    void fetch()
    {
        auto c = core();
        QList<Envelope> rows = callEngine<QList<Envelope>>(
            *c, QStringLiteral("Fetching messages"), [](Engine &e, Progress &p) { return e.listInbox(p); });
        // Unread filtering happens here, after the engine's full listing.
        if (fetchUnreadOnly)
            rows.removeIf([](const Envelope &e) { return !e.unread; });
        // Keeps cached bodies only for UIDs that are still listed, so memory for removed messages
        // is dropped.
        QHash<quint32, MessageContent> kept;
        for (const Envelope &e : std::as_const(rows))
            if (auto it = contents.constFind(e.uid); it != contents.cend())
                kept.insert(e.uid, *it);
        list = std::move(rows);
        // Null strings, one per row, to be filled lazily by MsgDateReceived.
        dateTexts = QList<QString>(list.size());
        // The zone is read once per fetch, and both caches are cleared so they are rebuilt for the
        // new zone.
        zone = QTimeZone::systemTimeZone();
        offsetFrom = offsetUntil = 0; // empty: asked again
        lastDay = std::numeric_limits<qint64>::min();
        contents = std::move(kept);
        ++generation;
        // The first row is selected; an empty inbox selects the compose buffer.
        msgIndex = list.isEmpty() ? -1 : 0;
        recipIndex = attIndex = 0;
    }

    void startCompose()
    {
        // Called only for its check that the control is signed on.
        core();
        compose = ComposeBuffer();
        msgIndex = -1;
        recipIndex = attIndex = 0;
    }

    void answer(ReplyKind kind)
    {
        auto c = core();
        if (composing())
            raise(errc::InvalidAction, QStringLiteral("Select a received message to reply to or forward."));
        // A copy, because the engine calls below run an event loop during which the list may be
        // replaced.
        const Envelope env = envelope();
        ComposeBuffer next;
        next.subject = answerSubject(env.subject, kind);
        next.recipients = answerRecipients(env.from, env.recipients, c->profile().address, kind);
        // Forwarded attachments are loaded now, with their index as position and type 0, so the
        // new buffer no longer needs the original message.
        if (kind == ReplyKind::Forward) {
            const MessageContent body = content();
            for (int i = 0; i < body.attachments.size(); ++i) {
                const Attachment &a = body.attachments.at(i);
                ComposeAttachment ca;
                ca.name = a.name;
                ca.position = i;
                ca.type = 0;
                ca.content = loadAttachment(env.uid, a);
                next.attachments.append(ca);
            }
        }
        // Committed only after every fetch has succeeded, so a failure leaves the old compose
        // buffer in place.
        compose = next;
        msgIndex = -1;
        recipIndex = attIndex = 0;
    }

    // Content that is already loaded is returned as it is; anything else is fetched but not cached
    // here.
    QByteArray loadAttachment(quint32 uid, const Attachment &a)
    {
        if (a.loaded)
            return a.content;
        auto c = core();
        return callEngine<QByteArray>(*c, QStringLiteral("Reading the attachment"),
                                      [uid, a](Engine &e, Progress &p) { return e.fetchAttachment(uid, a, p); });
    }

    void remove()
    {
        auto c = core();
        if (composing())
            raise(errc::InvalidAction, QStringLiteral("Select a received message to delete."));
        const quint32 uid = envelope().uid;
        // The server delete comes first; the local rows change only if it succeeded.
        callEngine<Done>(*c, QStringLiteral("Deleting the message"),
                         [uid](Engine &e, Progress &p) { return e.deleteMessage(uid, p); });
        // `list` and `dateTexts` lose the same row to stay parallel.
        list.removeAt(msgIndex);
        dateTexts.removeAt(msgIndex);
        ++generation;
        contents.remove(uid);
        // The selection stays on the same row or moves to the new last one: deleting index 2 of 3
        // selects 1, and deleting the only message gives -1, which selects the compose buffer.
        if (msgIndex >= list.size())
            msgIndex = int(list.size()) - 1;
        recipIndex = attIndex = 0;
    }

    // An explicit address is only checked for its form; without one the name is looked up in the
    // address book, and the shown name falls back to the address when the book has none.
    Recipient resolved(const SessionCore &c, const Recipient &r) const
    {
        if (hasControls(r.name) || hasControls(r.address))
            raise(errc::InvalidText, QStringLiteral("A recipient's name or address holds a control character."));
        if (!r.address.isEmpty()) {
            if (!isAddress(r.address))
                raise(errc::UnknownRecipient, QStringLiteral("\"%1\" is not a mail address.").arg(r.address));
            return r;
        }
        const Mailbox m = take(c.addressBook().resolve(r.name));
        return Recipient{r.type, m.name.isEmpty() ? m.address : m.name, m.address};
    }

    // Sends a buffer; on success it becomes the compose buffer (with resolved names).
    void sendBuffer(ComposeBuffer buffer, bool removePlaceholderChars)
    {
        auto c = core();
        if (buffer.recipients.isEmpty())
            raise(errc::NoRecipients, QStringLiteral("The message has no recipient."));
        checkLine(buffer.subject, "subject");
        for (Recipient &r : buffer.recipients)
            r = resolved(*c, r);

        OutgoingMessage out;
        out.from = Mailbox{c->profile().displayName, c->profile().address};
        out.recipients = buffer.recipients;
        out.subject = buffer.subject;
        // Only the Send action strips placeholders; the dialog path passes false.
        out.text = removePlaceholderChars ? removePlaceholders(buffer.noteText, buffer.attachments) : buffer.noteText;
        out.receiptRequested = buffer.receiptRequested;
        for (const ComposeAttachment &a : std::as_const(buffer.attachments)) {
            OutgoingAttachment oa;
            oa.name = a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name;
            checkLine(oa.name, "attachment name");
            if (a.content) {
                oa.content = *a.content;
            } else {
                QFile f(a.path);
                // The file is checked now so that a missing attachment fails before anything is
                // sent.
                if (a.path.isEmpty() || !QFileInfo(a.path).isFile() || !f.open(QIODevice::ReadOnly))
                    raise(errc::AttachmentNotFound, QStringLiteral("The attachment \"%1\" cannot be read.").arg(a.path));
                // Streamed from the file by the engine while it builds the message, off
                // the GUI thread and without a whole copy in memory.
                oa.path = a.path;
            }
            // Reached when both the name and the file name of the path are empty.
            if (oa.name.isEmpty())
                oa.name = QStringLiteral("attachment");
            out.attachments.append(oa);
        }
        // `out` is captured by copy because the send runs on the worker.
        callEngine<Done>(*c, QStringLiteral("Sending the message"),
                         [out](Engine &e, Progress &p) { return e.send(out, p); });
        compose = buffer;
    }

    void sendWithDialog()
    {
        auto c = core();
        // The dialog calls sendBuffer itself when it sends, so the compose buffer is updated
        // there; the resolver callback looks up the core again because the session may have ended
        // while the dialog was open.
        SendDialog dialog(
            compose, [this](const ComposeBuffer &b) { sendBuffer(b, false); },
            [this](const Recipient &r) {
                auto c = core();
                return resolved(*c, r);
            },
            parentOr(dialogParent));
        dialog.setWindowModality(Qt::ApplicationModal);
        // Any result other than Accepted is reported as UserCancel.
        if (dialog.exec() != QDialog::Accepted)
            raise(errc::UserCancel, QStringLiteral("The message was not sent."));
    }

    void addressBook()
    {
        auto c = core();
        AddressBookDialog dialog(c->addressBook(), compose.recipients, parentOr(dialogParent));
        dialog.setWindowModality(Qt::ApplicationModal);
        if (dialog.exec() != QDialog::Accepted)
            raise(errc::UserCancel, QStringLiteral("The address book was cancelled."));
        // Bcc recipients of the previous list are appended after the dialog's result, so they are
        // kept.
        QList<Recipient> next = dialog.recipients();
        for (const Recipient &r : std::as_const(compose.recipients))
            if (r.type == RecipientType::Bcc)
                next.append(r);
        compose.recipients = next;
        recipIndex = 0;
    }

    void resolve()
    {
        auto c = core();
        // The reference stays valid because resolved() does not change compose.recipients.
        Recipient &r = composeRecipient();
        r = resolved(*c, r);
    }

    void deleteRecipient()
    {
        core();
        // Called only for its checks: compose mode and a valid index.
        composeRecipient();
        compose.recipients.removeAt(recipIndex);
        // Clamps to the new last recipient: deleting the only one leaves an empty list, and
        // recipIndex becomes max(0, -1) = 0.
        if (recipIndex >= compose.recipients.size())
            recipIndex = std::max(0, int(compose.recipients.size()) - 1);
    }
};

} // namespace messaging

namespace platform {

using messaging::MessageStore;

MapiMessages::MapiMessages(QObject *parent) : QObject(parent), d(std::make_unique<MessageStore>()) {}
MapiMessages::~MapiMessages() = default;

qint32 MapiMessages::SessionID() const { return d->sessionId; }

// Setting the same id keeps the list and selection; a different id clears them through
// resetSession.
void MapiMessages::setSessionID(qint32 id)
{
    if (id != d->sessionId)
        d->resetSession();
    d->sessionId = id;
}

bool MapiMessages::FetchUnreadOnly() const { return d->fetchUnreadOnly; }
void MapiMessages::setFetchUnreadOnly(bool on) { d->fetchUnreadOnly = on; }
void MapiMessages::setDialogParent(QWidget *parent) { d->dialogParent = parent; }

int MapiMessages::MsgCount() const { return int(d->list.size()); }
int MapiMessages::MsgIndex() const { return d->msgIndex; }

void MapiMessages::setMsgIndex(int index)
{
    // -1 is allowed and selects the compose buffer.
    if (index < -1 || index >= int(d->list.size()))
        raise(errc::InvalidIndex, QStringLiteral("There is no message at index %1.").arg(index));
    // Changing the message resets the recipient and attachment cursors, which would otherwise
    // point into another message's lists.
    if (index != d->msgIndex) {
        d->recipIndex = 0;
        d->attIndex = 0;
    }
    d->msgIndex = index;
}

// The compose buffer counts as read.
bool MapiMessages::MsgRead() const { return d->composing() ? true : !d->envelope().unread; }

QString MapiMessages::MsgOrigDisplayName() const
{
    if (d->composing())
        return QString();
    const auto &from = d->envelope().from;
    return from.name.isEmpty() ? from.address : from.name;
}

QString MapiMessages::MsgOrigAddress() const { return d->composing() ? QString() : d->envelope().from.address; }
QString MapiMessages::MsgSubject() const { return d->composing() ? d->compose.subject : d->envelope().subject; }

void MapiMessages::setMsgSubject(const QString &subject)
{
    d->requireCompose();
    checkLine(subject, "subject");
    d->compose.subject = subject;
}

// For a received message the first read fetches the body through the engine.
QString MapiMessages::MsgNoteText() const { return d->composing() ? d->compose.noteText : d->content().noteText; }

void MapiMessages::setMsgNoteText(const QString &text)
{
    d->requireCompose();
    // Line endings are stored as CRLF.
    d->compose.noteText = messaging::mime::toCrlf(text);
}

QString MapiMessages::MsgDateReceived() const
{
    if (d->composing())
        return QString();
    // List building reads this for every row: format once per row, without a pattern.
    QString &text = d->dateTexts[d->msgIndex];
    if (text.isNull()) {
        const QDateTime &received = d->envelope().received;
        // An empty but non-null string is cached, so an invalid date is not looked at again on
        // later reads.
        if (!received.isValid())
            return text = QStringLiteral("");
        text = d->localDateText(received);
    }
    return text;
}

bool MapiMessages::MsgReceiptRequested() const
{
    return d->composing() ? d->compose.receiptRequested : d->content().receiptRequested;
}

void MapiMessages::setMsgReceiptRequested(bool on)
{
    d->requireCompose();
    d->compose.receiptRequested = on;
}

// The UID in decimal, e.g. "42".
QString MapiMessages::MsgID() const { return d->composing() ? QString() : QString::number(d->envelope().uid); }

int MapiMessages::RecipCount() const { return int(d->recipients().size()); }
int MapiMessages::RecipIndex() const { return d->recipIndex; }

void MapiMessages::setRecipIndex(int index)
{
    // RecipCount counts the current message's recipients, so index == count appends only when
    // composing.
    d->selectOrAppend(d->compose.recipients, RecipCount(), index, d->recipIndex, "recipient");
}

QString MapiMessages::RecipDisplayName() const { return messaging::shownName(d->recipient()); }

void MapiMessages::setRecipDisplayName(const QString &name)
{
    // The text is checked before the recipient is looked up, so an invalid text is reported even
    // on a received message.
    checkLine(name, "recipient's name");
    auto &r = d->composeRecipient();
    // A new name means a new person: its old address no longer applies.
    if (r.name != name)
        r.address.clear();
    r.name = name;
}

QString MapiMessages::RecipAddress() const { return d->recipient().address; }

void MapiMessages::setRecipAddress(const QString &address)
{
    checkLine(address, "recipient's address");
    // Surrounding whitespace is dropped before the address is stored.
    d->composeRecipient().address = address.trimmed();
}

int MapiMessages::RecipType() const { return int(d->recipient().type); }

void MapiMessages::setRecipType(int type)
{
    // The recipient is looked up first, so a read-only or bad-index error is raised before a bad
    // type.
    auto &r = d->composeRecipient();
    if (type < ToType || type > BccType)
        raise(errc::InvalidIndex, QStringLiteral("The recipient type must be 1 (To), 2 (Cc) or 3 (Bcc)."));
    r.type = RecipientType(type);
}

int MapiMessages::AttachmentCount() const { return d->attachmentCount(); }
int MapiMessages::AttachmentIndex() const { return d->attIndex; }

void MapiMessages::setAttachmentIndex(int index)
{
    d->selectOrAppend(d->compose.attachments, AttachmentCount(), index, d->attIndex, "attachment");
}

QString MapiMessages::AttachmentName() const
{
    d->checkAttachmentIndex();
    if (d->composing()) {
        const auto &a = d->compose.attachments.at(d->attIndex);
        // Without a set name, the path's file name is shown, as sendBuffer does when sending.
        return a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name;
    }
    return d->content().attachments.at(d->attIndex).name;
}

void MapiMessages::setAttachmentName(const QString &name)
{
    checkLine(name, "attachment name");
    d->composeAttachment().name = name;
}

QString MapiMessages::AttachmentPathName() const
{
    d->checkAttachmentIndex();
    if (d->composing())
        return d->compose.attachments.at(d->attIndex).path;
    const quint32 uid = d->envelope().uid;
    // Received attachments are written to the spool under "uid/index", e.g. "42/0", and a spooled
    // file that still exists is reused.
    const QString key = QStringLiteral("%1/%2").arg(uid).arg(d->attIndex);
    auto c = d->core();
    if (const QString known = c->spool().pathFor(key); !known.isEmpty() && QFileInfo::exists(known))
        return known;
    const messaging::Attachment a = d->content().attachments.at(d->attIndex);
    const QByteArray bytes = d->loadAttachment(uid, a);
    // A failed spool write is raised as an error.
    return take(c->spool().write(key, a.name, bytes));
}

void MapiMessages::setAttachmentPathName(const QString &path)
{
    checkLine(path, "attachment path");
    auto &a = d->composeAttachment();
    a.path = path;
    // A new path drops any content copied in by Forward, so sendBuffer reads the file instead.
    a.content.reset();
}

int MapiMessages::AttachmentPosition() const
{
    d->checkAttachmentIndex();
    // For a received message the position is simply its index.
    return d->composing() ? d->compose.attachments.at(d->attIndex).position : d->attIndex;
}

void MapiMessages::setAttachmentPosition(int position) { d->composeAttachment().position = position; }

int MapiMessages::AttachmentType() const
{
    d->checkAttachmentIndex();
    // A received attachment always reports DataFile.
    return d->composing() ? d->compose.attachments.at(d->attIndex).type : int(DataFile);
}

void MapiMessages::setAttachmentType(int type)
{
    auto &a = d->composeAttachment();
    if (type < DataFile || type > StaticOle)
        raise(errc::InvalidIndex, QStringLiteral("The attachment type must be 0, 1 or 2."));
    a.type = type;
}

void MapiMessages::setAction(int code)
{
    switch (code) {
    case Fetch: d->fetch(); return;
    case SendDialog: d->sendWithDialog(); return;
    case Send: d->sendBuffer(d->compose, true); return;
    case Compose: d->startCompose(); return;
    case Reply: d->answer(messaging::ReplyKind::Reply); return;
    case ReplyAll: d->answer(messaging::ReplyKind::ReplyAll); return;
    case Forward: d->answer(messaging::ReplyKind::Forward); return;
    case Delete: d->remove(); return;
    case AddressBook: d->addressBook(); return;
    case ResolveName: d->resolve(); return;
    case DeleteRecipient: d->deleteRecipient(); return;
    default:
        // The session check comes first, so a control that is not signed on reports NotSignedOn
        // even for an unknown action.
        d->core();
        raise(errc::InvalidAction, QStringLiteral("Unknown messaging action %1.").arg(code));
    }
}

} // namespace platform
