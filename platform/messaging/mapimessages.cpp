// The messages control: which message is current (the cursor over the inbox snapshot
// and the compose buffer) and the actions on it. Every action validates first and
// commits its change only after the engine succeeded, so a failure or a cancel leaves
// the counts, the indexes and the compose buffer as they were.
#include "platform/messaging.h"

#include "platform/messaging/addressbookdialog.h"
#include "platform/messaging/compose.h"
#include "platform/messaging/inboxsnapshot.h"
#include "platform/messaging/mime.h"
#include "platform/messaging/sendpipeline.h"
#include "platform/messaging/sessionlink.h"

#include <QFileInfo>

#include <algorithm>

using messaging::ComposeAttachment;
using messaging::ComposeBuffer;
using messaging::Done;
using messaging::Engine;
using messaging::Envelope;
using messaging::MessageContent;
using messaging::Progress;
using messaging::Recipient;
using messaging::RecipientType;
using messaging::checkLine;
using messaging::raise;
using messaging::take;
namespace errc = messaging::errc;

namespace messaging {

namespace {

// MsgOrigDisplayName of a received message.
QString shownSender(const Envelope &e) { return e.from.name.isEmpty() ? e.from.address : e.from.name; }

} // namespace

// Holds the cursor and the cached data behind every MapiMessages accessor. msgIndex selects what
// is current: -1 means the compose buffer, 0 or more means that row of the inbox snapshot.
class MessagesControl
{
public:
    // Each action that talks to the engine first takes link.core() and then runs the request
    // through link.call with a progress caption.
    SessionLink link;
    InboxSnapshot inbox;
    ComposeBuffer compose;
    // Applied only when fetch() runs; changing it later does not filter the snapshot already held.
    bool fetchUnreadOnly = false;
    // Ranges from -1 (compose buffer) to inbox.size() - 1; fetch, remove and setMsgIndex keep it
    // in that range.
    int msgIndex = -1;
    // Not checked when the message changes; each reader validates it against the current list, so
    // a stale index raises InvalidIndex instead of reading past the end.
    int recipIndex = 0;
    int attIndex = 0;

    bool composing() const { return msgIndex < 0; }
    // Only valid when composing() is false; every caller checks that first.
    const Envelope &envelope() const { return inbox.at(msgIndex); }

    // Guards every setter, so a received message's fields can never be changed through this
    // control.
    void requireCompose() const
    {
        if (!composing())
            raise(errc::ReadOnlyMessage, QStringLiteral("A received message cannot be changed."));
    }

    const MessageContent &content()
    {
        // uid is copied out because the lambda captures it by value, and key is the cache key for
        // the body.
        const quint32 uid = envelope().uid;
        const QString key = envelope().identity();
        // A cache hit returns without touching the engine, so repeated reads of the same message
        // cost one fetch.
        if (const MessageContent *known = inbox.cachedContent(key))
            return *known;
        auto c = link.core();
        MessageContent fetched = link.call<MessageContent>(
            *c, QStringLiteral("Reading the message"),
            [uid](Engine &e, Progress &p) { return e.fetchMessage(uid, p); });
        // keepContent stores the body under the key and returns the reference handed to the
        // caller, so the next read of this message takes the cachedContent path.
        return inbox.keepContent(key, std::move(fetched));
    }

    // A received message's To and Cc; a list may come without them: fetched on first use.
    const QList<Recipient> &receivedRecipients()
    {
        // A list may arrive without To and Cc; they are fetched once and stored in the snapshot
        // row, after which recipientsLoaded skips the fetch.
        if (!envelope().recipientsLoaded) {
            const quint32 uid = envelope().uid;
            auto c = link.core();
            QList<Recipient> fetched = link.call<QList<Recipient>>(
                *c, QStringLiteral("Reading the message"),
                [uid](Engine &e, Progress &p) { return e.fetchRecipients(uid, p); });
            inbox.setRecipients(msgIndex, std::move(fetched));
        }
        return envelope().recipients;
    }

    // Recipients of the current message: the compose buffer's, or a received one's To and Cc.
    QList<Recipient> recipients() { return composing() ? compose.recipients : receivedRecipients(); }

    // recipients() returns a copy of the list, so the index is checked against that copy and the
    // element is returned by value.
    const Recipient recipient()
    {
        const QList<Recipient> r = recipients();
        if (recipIndex < 0 || recipIndex >= r.size())
            raise(errc::InvalidIndex, QStringLiteral("There is no recipient at index %1.").arg(recipIndex));
        return r.at(recipIndex);
    }

    Recipient &composeRecipient()
    {
        // The read-only check comes before the index check, so a received message reports
        // ReadOnlyMessage even for an index out of range.
        requireCompose();
        if (recipIndex < 0 || recipIndex >= compose.recipients.size())
            raise(errc::InvalidIndex, QStringLiteral("There is no recipient at index %1.").arg(recipIndex));
        return compose.recipients[recipIndex];
    }

    // For a received message this may fetch the whole body just to count its attachments.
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
        // Example with two items: on a received message index 2 raises ReadOnlyMessage; index 3
        // raises InvalidIndex anywhere; while composing, index 2 appends a default item and makes
        // it current.
        if (index == count && !composing())
            raise(errc::ReadOnlyMessage, QStringLiteral("A received message cannot be changed."));
        if (index < 0 || index > count)
            raise(errc::InvalidIndex, QStringLiteral("There is no %1 at index %2.").arg(QLatin1String(what)).arg(index));
        // Reached only while composing, because the first check rejects index == count on a
        // received message.
        if (index == count)
            composeList.append(typename List::value_type());
        current = index;
    }

    // The compose buffer becomes current, filled with `buffer`.
    void startCompose(ComposeBuffer buffer)
    {
        // Both sub-indexes go back to 0 because the new buffer's lists are unrelated to the old
        // selection.
        compose = std::move(buffer);
        msgIndex = -1;
        recipIndex = attIndex = 0;
    }

    // Drops everything tied to the old session: the snapshot and the cursor. The compose buffer is
    // kept.
    void resetSession()
    {
        link.invalidate();
        inbox.clear();
        msgIndex = -1;
        recipIndex = 0;
        attIndex = 0;
    }

    QByteArray loadAttachment(quint32 uid, const Attachment &a)
    {
        // Content already carried by the list is returned as is; otherwise it is fetched each
        // time, since nothing here caches it.
        if (a.loaded)
            return a.content;
        auto c = link.core();
        return link.call<QByteArray>(*c, QStringLiteral("Reading the attachment"),
                                     [uid, a](Engine &e, Progress &p) { return e.fetchAttachment(uid, a, p); });
    }

    // ---------------------------------------------------------------- actions

    void fetch()
    {
        auto c = link.core();
        // The whole inbox is listed and filtered here on the client side when fetchUnreadOnly is
        // set.
        QList<Envelope> rows = link.call<QList<Envelope>>(
            *c, QStringLiteral("Fetching messages"), [](Engine &e, Progress &p) { return e.listInbox(p); });
        if (fetchUnreadOnly)
            rows.removeIf([](const Envelope &e) { return !e.unread; });
        // The snapshot is replaced only after the call succeeded, so a failed fetch keeps the old
        // rows and cursor.
        inbox.replace(std::move(rows));
        link.invalidate();
        // An empty result leaves the compose buffer current (-1); otherwise the first message is
        // selected.
        msgIndex = inbox.isEmpty() ? -1 : 0;
        recipIndex = attIndex = 0;
    }

    void answer(ReplyKind kind)
    {
        // The session is taken before the compose check, so a missing session is reported ahead of
        // a wrong selection.
        auto c = link.core();
        if (composing())
            raise(errc::InvalidAction, QStringLiteral("Select a received message to reply to or forward."));
        // Called for its side effect: it makes sure the envelope copied on the next line has its
        // To and Cc for ReplyAll.
        receivedRecipients();
        const Envelope env = envelope();
        ComposeBuffer next;
        next.subject = answerSubject(env.subject, kind);
        // The signed-on profile's address is passed along with the sender and the original
        // recipients.
        next.recipients = answerRecipients(env.from, env.recipients, c->profile().address, kind);
        // Every attachment is loaded into memory, keeps its original index as its position and
        // gets type 0. A failed load raises before startCompose, so the current compose buffer
        // survives.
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
        startCompose(std::move(next));
    }

    void remove()
    {
        auto c = link.core();
        if (composing())
            raise(errc::InvalidAction, QStringLiteral("Select a received message to delete."));
        const quint32 uid = envelope().uid;
        // The server delete comes first; the local row is removed only if it succeeded.
        link.call<Done>(*c, QStringLiteral("Deleting the message"),
                        [uid](Engine &e, Progress &p) { return e.deleteMessage(uid, p); });
        inbox.removeAt(msgIndex);
        link.invalidate();
        // Example: with three messages, deleting index 2 leaves two and selects index 1; deleting
        // the only message gives size 0 and msgIndex -1, the compose buffer.
        if (msgIndex >= inbox.size())
            msgIndex = inbox.size() - 1;
        recipIndex = attIndex = 0;
    }

    // Works on the compose buffer even when a received message is current; it does not call
    // requireCompose.
    void addressBook()
    {
        auto c = link.core();
        AddressBookDialog dialog(c->addressBook(), compose.recipients, link.dialogParent());
        dialog.setWindowModality(Qt::ApplicationModal);
        // Cancel raises before any assignment, so the recipients stay untouched.
        if (dialog.exec() != QDialog::Accepted)
            raise(errc::UserCancel, QStringLiteral("The address book was cancelled."));
        QList<Recipient> next = dialog.recipients();
        // Bcc entries of the old list are appended after the dialog's result, so they are kept
        // whatever the dialog returns.
        for (const Recipient &r : std::as_const(compose.recipients))
            if (r.type == RecipientType::Bcc)
                next.append(r);
        compose.recipients = next;
        recipIndex = 0;
    }

    void resolve()
    {
        link.core();
        Recipient &r = composeRecipient();
        // The pipeline's result replaces the recipient only if resolved returns; if it raises, the
        // entry stays as it was.
        r = SendPipeline(link).resolved(r);
    }

    void deleteRecipient()
    {
        link.core();
        // Called only for its read-only and index checks; its result is unused.
        composeRecipient();
        compose.recipients.removeAt(recipIndex);
        // Example: with three recipients, deleting index 2 leaves two and moves to index 1;
        // deleting the only one gives index 0 on an empty list.
        if (recipIndex >= compose.recipients.size())
            recipIndex = std::max(0, int(compose.recipients.size()) - 1);
    }
};

} // namespace messaging

namespace platform {

using messaging::MessagesControl;

MapiMessages::MapiMessages(QObject *parent) : QObject(parent), d(std::make_unique<MessagesControl>()) {}
MapiMessages::~MapiMessages() = default;

qint32 MapiMessages::SessionID() const { return d->link.sessionId(); }

// Only a different id resets the snapshot and cursor; setting the same id again keeps them.
void MapiMessages::setSessionID(qint32 id)
{
    if (id != d->link.sessionId())
        d->resetSession();
    d->link.setSessionId(id);
}

bool MapiMessages::FetchUnreadOnly() const { return d->fetchUnreadOnly; }
void MapiMessages::setFetchUnreadOnly(bool on) { d->fetchUnreadOnly = on; }
void MapiMessages::setDialogParent(QWidget *parent) { d->link.setDialogParent(parent); }

int MapiMessages::MsgCount() const { return d->inbox.size(); }
int MapiMessages::MsgIndex() const { return d->msgIndex; }

void MapiMessages::setMsgIndex(int index)
{
    // -1 is accepted and makes the compose buffer current.
    if (index < -1 || index >= d->inbox.size())
        raise(errc::InvalidIndex, QStringLiteral("There is no message at index %1.").arg(index));
    if (index != d->msgIndex) {
        d->recipIndex = 0;
        d->attIndex = 0;
    }
    d->msgIndex = index;
}

// The compose buffer always counts as read.
bool MapiMessages::MsgRead() const { return d->composing() ? true : !d->envelope().unread; }

QString MapiMessages::MsgOrigDisplayName() const
{
    return d->composing() ? QString() : messaging::shownSender(d->envelope());
}

QString MapiMessages::MsgOrigAddress() const { return d->composing() ? QString() : d->envelope().from.address; }
QString MapiMessages::MsgSubject() const { return d->composing() ? d->compose.subject : d->envelope().subject; }

void MapiMessages::setMsgSubject(const QString &subject)
{
    d->requireCompose();
    // checkLine runs before the assignment, so a value it rejects leaves the subject unchanged.
    checkLine(subject, "subject");
    d->compose.subject = subject;
}

QString MapiMessages::MsgNoteText() const { return d->composing() ? d->compose.noteText : d->content().noteText; }

void MapiMessages::setMsgNoteText(const QString &text)
{
    d->requireCompose();
    // The note is stored with CRLF line endings, whatever line endings the caller used.
    d->compose.noteText = messaging::mime::toCrlf(text);
}

QString MapiMessages::MsgDateReceived() const
{
    return d->composing() ? QString() : d->inbox.dateText(d->msgIndex);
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

QList<MessageListRow> MapiMessages::messageListRows() const
{
    messaging::InboxSnapshot &inbox = d->inbox;
    QList<MessageListRow> rows;
    rows.reserve(inbox.size());
    for (int i = 0; i < inbox.size(); ++i) {
        const Envelope &e = inbox.at(i);
        const messaging::ReceivedDate received = inbox.dateValue(i);
        // The date text is filled in only when the received date could not be parsed, as a
        // fallback for display.
        rows.append(MessageListRow{!e.unread, messaging::shownSender(e), e.subject, received,
                                   received.isValid() ? QString() : inbox.dateText(i)});
    }
    return rows;
}

QString MapiMessages::MsgID() const { return d->composing() ? QString() : d->envelope().identity(); }

int MapiMessages::RecipCount() const { return int(d->recipients().size()); }
int MapiMessages::RecipIndex() const { return d->recipIndex; }

void MapiMessages::setRecipIndex(int index)
{
    // On a received message RecipCount may fetch the To and Cc before the index is checked.
    d->selectOrAppend(d->compose.recipients, RecipCount(), index, d->recipIndex, "recipient");
}

QString MapiMessages::RecipDisplayName() const { return messaging::shownName(d->recipient()); }

void MapiMessages::setRecipDisplayName(const QString &name)
{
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
    // Stored trimmed of surrounding whitespace.
    d->composeRecipient().address = address.trimmed();
}

int MapiMessages::RecipType() const { return int(d->recipient().type); }

void MapiMessages::setRecipType(int type)
{
    auto &r = d->composeRecipient();
    // The type is checked after composeRecipient, so read-only and index errors take precedence.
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
        // With no name set, the file name of the path is shown.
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
    // The spool key is the message identity plus the attachment index, so each attachment of each
    // message gets its own entry.
    const QString key = QStringLiteral("%1/%2").arg(d->envelope().identity()).arg(d->attIndex);
    auto c = d->link.core();
    // A spooled file is reused only while it still exists on disk; otherwise the attachment is
    // loaded and written to the spool again.
    if (const QString known = c->spool().pathFor(key); !known.isEmpty() && QFileInfo::exists(known))
        return known;
    const messaging::Attachment a = d->content().attachments.at(d->attIndex);
    const QByteArray bytes = d->loadAttachment(uid, a);
    // take returns the written path or raises the spool's error.
    return take(c->spool().write(key, a.name, bytes));
}

void MapiMessages::setAttachmentPathName(const QString &path)
{
    checkLine(path, "attachment path");
    auto &a = d->composeAttachment();
    a.path = path;
    // Any in-memory content, as Forward fills in, is cleared so that only the new path remains.
    a.content.reset();
}

int MapiMessages::AttachmentPosition() const
{
    d->checkAttachmentIndex();
    // A received attachment reports its index as its position.
    return d->composing() ? d->compose.attachments.at(d->attIndex).position : d->attIndex;
}

// The position is stored without a range check.
void MapiMessages::setAttachmentPosition(int position) { d->composeAttachment().position = position; }

int MapiMessages::AttachmentType() const
{
    d->checkAttachmentIndex();
    // Received attachments always report DataFile.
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
    // The pipeline returns the buffer to keep; it is assigned only when the call returns normally,
    // so a failed or cancelled send keeps the current buffer.
    case SendDialog: d->compose = messaging::SendPipeline(d->link).sendWithDialog(d->compose); return;
    case Send: d->compose = messaging::SendPipeline(d->link).send(d->compose, true); return;
    case Compose:
        // The session is taken before the buffer is replaced, so if that raises, the old buffer
        // stays.
        d->link.core();
        d->startCompose(ComposeBuffer());
        return;
    case Reply: d->answer(messaging::ReplyKind::Reply); return;
    case ReplyAll: d->answer(messaging::ReplyKind::ReplyAll); return;
    case Forward: d->answer(messaging::ReplyKind::Forward); return;
    case Delete: d->remove(); return;
    case AddressBook: d->addressBook(); return;
    case ResolveName: d->resolve(); return;
    case DeleteRecipient: d->deleteRecipient(); return;
    default:
        // The session is taken first here too, so a missing session is reported before the unknown
        // action code.
        d->link.core();
        raise(errc::InvalidAction, QStringLiteral("Unknown messaging action %1.").arg(code));
    }
}

} // namespace platform
