/*
 * Runs a mail profile's IMAP side over one libetpan session: signing on through ImapConnection,
 * listing the inbox, reading messages, attachments and recipients, marking read, deleting, and
 * passing sending to SMTP. Each message call first goes through ensureSession, which records the
 * call's Progress for libetpan's callbacks, routes its cancel to the shared SocketCanceller, and
 * signs on again when an earlier failure dropped the session. Failures go through failure(), which
 * tells a cancel or a refused nested response apart from a server error, and drops the session
 * when the stream is unusable. listInbox merges a cached list, keyed by UIDVALIDITY and QRESYNC's
 * HIGHESTMODSEQ, with what the server reports and keeps the result in m_lastList, which close()
 * writes back to the cache before LOGOUT.
 */
#include "platform/messaging/imapengine.h"

#include "platform/messaging/imapheadercache.h"
#include "platform/messaging/imapstructure.h"
#include "platform/messaging/smtpsender.h"
#include "platform/messaging/datafolders.h"
#include "platform/messaging/enginefactory.h"

#include <libetpan/libetpan.h>

#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <mutex>

namespace messaging {

// Frees the whole FETCH response list with libetpan's own deleter, which also frees the message
// attributes it holds.
void FetchListFree::operator()(clist_s *list) const { mailimap_fetch_list_free(list); }

namespace {

// libetpan's C lists and sets get their deleters once, here.
template <auto FreeFn> struct CFree
{
    // The free function is a template argument, so each alias below names its deleter at compile
    // time and the unique_ptr stores no function pointer.
    template <class T> void operator()(T *p) const { FreeFn(p); }
};
using SetPtr = std::unique_ptr<mailimap_set, CFree<mailimap_set_free>>;
using FetchTypePtr = std::unique_ptr<mailimap_fetch_type, CFree<mailimap_fetch_type_free>>;
using StorePtr = std::unique_ptr<mailimap_store_att_flags, CFree<mailimap_store_att_flags_free>>;

// SIGPIPE handling is process-wide, so one change serves every engine; call_once keeps engines
// constructed at the same time on several threads from racing on std::signal.
void ignoreSigPipe()
{
    // A server that closes the socket under a write must not end the program.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

// Besides MAILIMAP_NO_ERROR, libetpan returns the AUTHENTICATED and NON_AUTHENTICATED variants on
// some calls; every return code checked in this file goes through here, so all three count as
// success.
bool isSuccess(int rc)
{
    return rc == MAILIMAP_NO_ERROR || rc == MAILIMAP_NO_ERROR_AUTHENTICATED || rc == MAILIMAP_NO_ERROR_NON_AUTHENTICATED;
}

// Whether a response carries the row's fields, not only flags.
bool hasRowFields(const mailimap_msg_att *att)
{
    if (!att || !att->att_list)
        return false;
    for (clistiter *it = clist_begin(att->att_list); it; it = clist_next(it)) {
        auto *item = static_cast<mailimap_msg_att_item *>(clist_content(it));
        // A list fetch asks either for ENVELOPE with BODYSTRUCTURE or for a BODY header-fields
        // section, so either item marks a response carrying the row; a response with neither is
        // treated as carrying only flags.
        if (item->att_type == MAILIMAP_MSG_ATT_ITEM_STATIC && item->att_data.att_static
            && (item->att_data.att_static->att_type == MAILIMAP_MSG_ATT_ENVELOPE
                || item->att_data.att_static->att_type == MAILIMAP_MSG_ATT_BODY_SECTION))
            return true;
    }
    return false;
}

// Context of the streamed fetch: rows go straight into the list.
struct ListContext
{
    QList<Envelope> *rows = nullptr;
    Progress *progress = nullptr;
    // The session's stream, cancelled from inside onListedMessage when the user cancels mid-fetch.
    mailstream *stream = nullptr;
    // True for a Fields::Row fetch; in a flags-only fetch every response counts as complete.
    bool envelopes = false;
    quint32 validity = 0;
    qint64 total = 0;             // the mailbox's EXISTS, for "n of N"
    // Lets a second response for the same UID update its row instead of appending a duplicate;
    // values are indexes into *rows.
    QHash<quint32, qsizetype> at; // row index by UID
    // Set at the first cancel, so mailstream_cancel runs once and streamFetch reports a cancel
    // rather than the stream error the cancel causes.
    bool cancelled = false;
};

// Called by libetpan for each FETCH response as it is parsed, while mailimap_uid_fetch is still
// running; ctx is the stack ListContext of the running streamFetch.
void onListedMessage(mailimap_msg_att *att, void *context)
{
    auto *ctx = static_cast<ListContext *>(context);
    Envelope row;
    if (!imap::envelopeFromAttributes(att, row))
        return;
    row.uidValidity = ctx->validity;
    // A server may send FETCH responses of its own in between (another client changed
    // a flag): one row per UID, and a flags-only response changes only the flag.
    const bool complete = !ctx->envelopes || hasRowFields(att);
    // Example: UID 40 arrives with its header fields and lands at index 7; a later unsolicited
    // FETCH carrying only FLAGS for UID 40 finds index 7 and only copies its unread state, while a
    // second complete response replaces row 7 whole.
    if (auto known = ctx->at.constFind(row.uid); known != ctx->at.cend()) {
        Envelope &existing = (*ctx->rows)[*known];
        if (complete)
            existing = std::move(row);
        else
            existing.unread = row.unread;
        return;
    }
    if (!complete)
        return; // the solicited response for this UID follows
    ctx->at.insert(row.uid, ctx->rows->size());
    ctx->rows->append(std::move(row));
    // The mask is zero at 512, 1024 and so on, so progress and the cancel check run every 512 new
    // rows and not on each row.
    if ((ctx->rows->size() & 511) == 0) {
        ctx->progress->reportItems(QStringLiteral("Fetching messages"), ctx->rows->size(), ctx->total);
        // The fetch cannot be stopped between lines from here; cancelling the stream
        // ends it at the next read, and the session is opened again on next use.
        if (!ctx->cancelled && ctx->progress->cancelled()) {
            ctx->cancelled = true;
            mailstream_cancel(ctx->stream);
        }
    }
}

// libetpan's reads of a large literal: bytes so far, so a long download is not a stall.
void onBodyProgress(size_t current, size_t maximum, void *context)
{
    // context is &m_progress, registered once at sign-on; it is read at each call, so the callback
    // follows whichever call's Progress is current and reports nothing once close() has nulled it.
    if (auto *progress = *static_cast<Progress **>(context))
        progress->reportBytes(qint64(current), qint64(maximum));
}

// Item counts are reported from onListedMessage instead; this one only fills libetpan's second
// callback slot.
void onItemsProgress(size_t, size_t, void *) {}

} // namespace

// Only prepares signal handling; no session exists until open() signs on.
ImapEngine::ImapEngine(Profile profile, int timeoutSeconds)
    : m_profile(std::move(profile)), m_timeout(timeoutSeconds)
{
    ignoreSigPipe();
}

ImapEngine::~ImapEngine()
{
    // close() writes a dirty header cache and sends LOGOUT, so destroying an engine signs off the
    // same way.
    close();
}

// Freeing the session lets libetpan close its duplicate descriptor, and release() then closes the
// canceller's copy; a null m_session is what makes ensureSession sign on again.
void ImapEngine::dropSession()
{
    m_session.reset();
    m_canceller->release();
}

EngineError ImapEngine::failure(int rc, const QString &what)
{
    // A cancel shuts the socket down: what follows is the cancel, not a network fault.
    if (m_progress && m_progress->cancelled()) {
        dropSession();
        return cancelledError();
    }
    // exchange reads and clears the flag at once, so a refusal seen in one call is not reported
    // again by a later, unrelated failure; the message says the connection was closed, so the
    // session is dropped to match.
    if (m_nestingTripped.exchange(false)) {
        dropSession();
        return fail(errc::BadMessage, QStringLiteral("%1: the mail server sent a response nested too deeply to read; "
                                                     "the connection was closed.")
                                          .arg(what));
    }
    // Built before any dropSession, since imapError reads the session to quote the server's own
    // text.
    const EngineError error = imapError(m_session.get(), rc, what, m_profile.imap.host);
    // The stream is no longer usable: the next call signs on again.
    if (imapStreamBroken(rc))
        dropSession();
    return error;
}

// ImapConnection returns either a signed-on session with INBOX selected or an error; on error
// m_session stays null from the dropSession above, and the next call tries again.
Status ImapEngine::connectAndLogin(Progress &progress)
{
    dropSession();
    ImapConnection connection(m_profile, m_timeout, m_canceller, &m_nestingTripped);
    // Quick resynchronisation only pays where a cached list is brought up to date.
    Result<ImapPtr> opened = connection.open(m_password, progress, m_cache ? &m_highestModSeq : nullptr);
    if (!opened)
        return opened.error();
    m_session = std::move(opened).value();
    // The address of m_progress is registered, not a Progress: the callbacks read the member when
    // they fire, so one registration serves every later call.
    mailimap_set_progress_callback(m_session.get(), onBodyProgress, onItemsProgress, &m_progress);
    // Sign-on has just selected INBOX, so the next listInbox skips its own SELECT.
    m_freshlySelected = true;
    return Done{};
}

Status ImapEngine::selectInbox()
{
    // A nonzero m_highestModSeq means sign-on found QRESYNC, so CONDSTORE is asked for; the call
    // overwrites m_highestModSeq, and once it is 0 it stays 0 until the next sign-on.
    const int rc = messaging::selectInbox(m_session.get(), m_highestModSeq != 0, m_highestModSeq);
    if (!isSuccess(rc)) {
        EngineError error = failure(rc, QStringLiteral("Updating the message list"));
        // Not selected is not usable: the next call opens a whole new session.
        dropSession();
        return error;
    }
    m_freshlySelected = true;
    return Done{};
}

// Example: the list was made under UIDVALIDITY 1200 and the server now reports 1300, so UID 57 may
// name another message and the call is refused. Before any list (m_lastValidity 0) nothing is
// checked; a missing selection gives 0, which differs from any recorded value.
Status ImapEngine::checkMailboxUnchanged()
{
    const mailimap_selection_info *selection = m_session ? m_session->imap_selection_info : nullptr;
    const quint32 now = selection ? selection->sel_uidvalidity : 0;
    if (m_lastValidity != 0 && now != m_lastValidity)
        return fail(errc::MessageGone,
                    QStringLiteral("The mailbox changed on the server; update the message list."));
    return Done{};
}

// m_signedOn is set only by a successful open(), so a dropped session is rebuilt with the password
// kept then, and an engine that never signed on never connects from here.
Status ImapEngine::ensureSession(Progress &progress)
{
    m_progress = &progress;
    // The hook copies the shared_ptr, so the canceller stays alive even if the hook fires after
    // the engine is gone.
    progress.setCancelHook([canceller = m_canceller] { canceller->cancel(); });
    if (!m_signedOn)
        return fail(errc::NotSignedOn, QStringLiteral("The session is not signed on."));
    if (progress.cancelled())
        return cancelledError();
    if (m_session)
        return Done{};
    return connectAndLogin(progress);
}

Status ImapEngine::open(const QString &password, Progress &progress)
{
    // Discards any earlier session, list and cache state, writing a dirty cache first, so
    // reopening starts clean.
    close();
    m_progress = &progress;
    progress.setCancelHook([canceller = m_canceller] { canceller->cancel(); });
    m_password = password;
    // Checked before any network work, so an incomplete profile fails at once.
    if (m_profile.imap.host.isEmpty() || m_profile.imap.port == 0)
        return fail(errc::NetworkFailure, QStringLiteral("The profile names no mail server."));
    if (m_cache)
        m_cache->prefetch(cacheKey()); // read while the server signs us on
    Status status = connectAndLogin(progress);
    if (!status) {
        // A failed sign-on keeps no password.
        m_password.clear();
        // Only the cancel gets a sign-on-specific message; every other error passes through
        // unchanged.
        if (status.error().number == errc::UserCancel)
            return fail(errc::UserCancel, QStringLiteral("The logon was cancelled."));
        return status;
    }
    m_signedOn = true;
    return Done{};
}

// NOOP gives the server a turn to report new mail and checks the connection; a broken stream is
// dropped by failure(), so the next call reconnects.
Status ImapEngine::downloadNewMail(Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
        return s;
    const int rc = mailimap_noop(m_session.get());
    if (!isSuccess(rc))
        return failure(rc, QStringLiteral("Checking for new mail"));
    return Done{};
}

// Fields::Row asks for UID, FLAGS, INTERNALDATE, RFC822.SIZE and either ENVELOPE with
// BODYSTRUCTURE or the list's header fields; Fields::Flags asks only for UID and FLAGS.
Status ImapEngine::streamFetch(mailimap_set *set, Fields fields, QList<Envelope> &rows, Progress &progress)
{
    const bool envelopes = fields == Fields::Row;
    FetchTypePtr type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_flags());
    if (envelopes) {
        mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_internaldate());
        mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_rfc822_size());
        if (m_listRequest == ListRequest::EnvelopeAndStructure) {
            mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_envelope());
            mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_bodystructure());
        } else {
            // ENVELOPE and BODYSTRUCTURE make the server parse every message far beyond
            // what the list shows; recipients and structure come when a message is used.
            clist *names = clist_new();
            // strdup because the names list becomes part of the fetch type and libetpan frees it,
            // strings included, with that type.
            for (const char *name : imap::kListHeaderFields)
                clist_append(names, strdup(name));
            mailimap_fetch_type_new_fetch_att_list_add(
                type.get(), mailimap_fetch_att_new_body_peek_section(
                                mailimap_section_new_header_fields(mailimap_header_list_new(names))));
        }
    }
    const mailimap_selection_info *selection = m_session->imap_selection_info;
    ListContext context;
    context.rows = &rows;
    context.progress = &progress;
    context.stream = m_session->imap_stream;
    context.envelopes = envelopes;
    context.validity = selection ? selection->sel_uidvalidity : 0;
    context.total = selection ? qint64(selection->sel_exists) : 0;
    // The streaming handler only runs together with the progress callback set at sign-on.
    mailimap_set_msg_att_handler(m_session.get(), onListedMessage, &context);
    clist *raw = nullptr;
    const int rc = mailimap_uid_fetch(m_session.get(), set, type.get(), &raw);
    FetchListPtr result(raw);
    if (m_session)
        mailimap_set_msg_att_handler(m_session.get(), nullptr, nullptr);
    // Rows were already collected by the handler, so the returned list is freed at once.
    result.reset();
    // Checked before rc, since a cancelled stream makes the fetch return an error that would
    // otherwise read as a network fault.
    if (context.cancelled) {
        dropSession();
        return cancelledError();
    }
    if (!isSuccess(rc))
        return failure(rc, QStringLiteral("Updating the message list"));
    return Done{};
}

namespace {
// The order every list here is kept in; the binary searches in resyncSince and fetchRecipients
// rely on it.
bool byUid(const Envelope &a, const Envelope &b)
{
    return a.uid < b.uid;
}
} // namespace

Result<QList<Envelope>> ImapEngine::listInbox(Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
        return s.error();
    // SELECT again so the server reports what arrived since (not when sign-on just did).
    if (!m_freshlySelected)
        if (Status s = selectInbox(); !s)
            return s.error();
    // Cleared so the next listInbox selects again and sees what arrived meanwhile.
    m_freshlySelected = false;
    const mailimap_selection_info *selection = m_session->imap_selection_info;
    const quint32 validity = selection ? selection->sel_uidvalidity : 0;
    QList<Envelope> rows;
    // libetpan's own count follows EXPUNGE notices; the list is ours, counted here.
    if (selection == nullptr || selection->sel_exists == 0) {
        rememberList(validity, rows);
        return rows;
    }
    rows.reserve(static_cast<qsizetype>(selection->sel_exists));
    progress.reportItems(QStringLiteral("Fetching messages"), 0, qint64(selection->sel_exists));

    ImapHeaderCache::Entry cached;
    // A validity of 0 (none reported) turns the cache off, here and in rememberList.
    if (m_cache && validity != 0)
        cached = m_cache->load(cacheKey(), validity);
    // Decides whether close() rewrites the cache; each path that fetched rows from the server sets
    // it.
    bool changed = true;
    if (!cached.rows.isEmpty()) {
        // Lists are stored sorted by UID, so the last cached row is the newest known message.
        const quint32 newest = cached.rows.last().uid;
        if (m_highestModSeq != 0 && cached.highestModSeq != 0) {
            // QRESYNC: only what changed since the cached list, in one short exchange;
            // nothing at all when the mailbox's modification sequence did not move.
            changed = cached.highestModSeq != m_highestModSeq;
            rows = std::move(cached.rows);
            if (changed)
                if (Status s = resyncSince(newest, cached.highestModSeq, rows); !s)
                    return s.error();
        } else {
            // Known messages: only their flags (and whether they still exist).
            QList<Envelope> flags;
            // 1:newest covers every cached message; a cached row the server no longer returns was
            // expunged and is dropped by the merge below.
            SetPtr known(mailimap_set_new_interval(1, newest));
            if (Status s = streamFetch(known.get(), Fields::Flags, flags, progress); !s)
                return s.error();
            // Both lists are sorted, so one forward walk matches them. Example: cached UIDs 3, 5,
            // 9 with flags back for 3 and 9 keep rows 3 and 9, with the server's unread state, and
            // drop 5.
            std::sort(flags.begin(), flags.end(), byUid);
            auto f = flags.cbegin();
            for (const Envelope &row : std::as_const(cached.rows)) {
                while (f != flags.cend() && f->uid < row.uid)
                    ++f;
                if (f != flags.cend() && f->uid == row.uid) {
                    rows.append(row);
                    rows.last().unread = f->unread;
                }
            }
        }
        // Then the rows of what arrived after the newest cached message.
        const quint32 uidNext = m_session->imap_selection_info ? m_session->imap_selection_info->sel_uidnext : 0;
        // Example: newest 120 and UIDNEXT 121 means nothing new and no fetch; UIDNEXT 125 means
        // the rows of 121:* are fetched.
        if (uidNext == 0 || uidNext > newest + 1) {
            changed = true;
            QList<Envelope> fresh;
            // An interval end of 0 stands for "*", the largest UID in the mailbox.
            SetPtr after(mailimap_set_new_interval(newest + 1, 0));
            if (Status s = streamFetch(after.get(), Fields::Row, fresh, progress); !s)
                return s.error();
            std::sort(fresh.begin(), fresh.end(), byUid);
            // "n:*" also names the newest message when n is past it: keep only what is new.
            for (Envelope &row : fresh)
                if (row.uid > newest)
                    rows.append(std::move(row));
        }
        // A cache that does not add up to the server's count is not trusted: fetch all.
        if (rows.size() != qsizetype(selection->sel_exists))
            rows.clear();
    }
    // Reached with no cache, an empty cache, or a merge that did not add up.
    if (rows.isEmpty()) {
        changed = true;
        SetPtr all(mailimap_set_new_interval(1, 0));
        if (Status s = streamFetch(all.get(), Fields::Row, rows, progress); !s)
            return s.error();
        // is_sorted first, so the sort is skipped when responses already came in UID order.
        if (!std::is_sorted(rows.cbegin(), rows.cend(), byUid))
            std::sort(rows.begin(), rows.end(), byUid);
    }
    // Stamped on every row, cached ones included, so all carry the validity the list was made
    // under.
    for (Envelope &row : rows)
        row.uidValidity = validity;
    progress.reportItems(QStringLiteral("Fetching messages"), rows.size(), rows.size());
    rememberList(validity, rows, changed);
    return rows;
}

// One UID FETCH 1:newest with CHANGEDSINCE modseq: the server returns only rows whose flags
// changed since modseq, plus the UID ranges expunged since then as VANISHED.
Status ImapEngine::resyncSince(quint32 newest, quint64 modseq, QList<Envelope> &rows)
{
    FetchTypePtr type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_flags());
    SetPtr known(mailimap_set_new_interval(1, newest));
    clist *raw = nullptr;
    mailimap_qresync_vanished *vanished = nullptr;
    const int rc = mailimap_uid_fetch_qresync(m_session.get(), known.get(), type.get(), modseq, &raw, &vanished);
    FetchListPtr changedRows(raw);
    std::unique_ptr<mailimap_qresync_vanished, CFree<mailimap_qresync_vanished_free>> gone(vanished);
    if (!isSuccess(rc)) {
        changedRows.reset();
        gone.reset();
        return failure(rc, QStringLiteral("Updating the message list"));
    }
    // A binary search, so rows must be sorted by UID; a UID not in rows gives rows.end().
    auto find = [&rows](quint32 uid) {
        auto at = std::lower_bound(rows.begin(), rows.end(), uid, [](const Envelope &e, quint32 u) { return e.uid < u; });
        return at != rows.end() && at->uid == uid ? at : rows.end();
    };
    // Only the unread state is taken from each change; a changed UID not in rows is ignored.
    for (clistiter *it = clist_begin(changedRows.get()); it; it = clist_next(it)) {
        Envelope flags;
        if (imap::envelopeFromAttributes(static_cast<mailimap_msg_att *>(clist_content(it)), flags))
            if (auto row = find(flags.uid); row != rows.end())
                row->unread = flags.unread;
    }
    if (gone && gone->qr_known_uids && gone->qr_known_uids->set_list) {
        // Ranges of vanished UIDs; a UID of 0 never names a message, so it marks removal.
        for (clistiter *it = clist_begin(gone->qr_known_uids->set_list); it; it = clist_next(it)) {
            auto *range = static_cast<mailimap_set_item *>(clist_content(it));
            // A set_last of 0 stands for "*"; example: a range 40:* removes every row from UID 40
            // up.
            const quint32 last = range->set_last == 0 ? UINT32_MAX : range->set_last;
            auto from = std::lower_bound(rows.begin(), rows.end(), range->set_first,
                                         [](const Envelope &e, quint32 u) { return e.uid < u; });
            // Rows are marked with 0 and removed in one removeIf afterwards, so no row is erased
            // while the lower_bound iterators are still in use.
            for (; from != rows.end() && from->uid <= last; ++from)
                from->uid = 0;
        }
        rows.removeIf([](const Envelope &e) { return e.uid == 0; });
    }
    return Done{};
}

// m_lastModSeq is saved with the list, so the cache written at close pairs these rows with the
// HIGHESTMODSEQ they match.
void ImapEngine::rememberList(quint32 validity, const QList<Envelope> &rows, bool changed)
{
    m_lastList = rows;
    m_lastValidity = validity;
    m_lastModSeq = m_highestModSeq;
    // An unchanged list is not written again at sign-off.
    m_cacheDirty = m_cacheDirty || (changed && m_cache != nullptr && validity != 0);
}

// Entries are kept apart by user, host and port; changing any of them gives a new key and so no
// cached list.
QString ImapEngine::cacheKey() const
{
    return QStringLiteral("%1@%2:%3/INBOX").arg(m_profile.user, m_profile.imap.host).arg(m_profile.imap.port);
}

void ImapEngine::setHeaderCacheFile(const QString &path)
{
    // An empty path means no cache; every cache use in this file checks m_cache first.
    m_cache = path.isEmpty() ? nullptr : std::make_unique<ImapHeaderCache>(path);
}

// No message handler is set outside streamFetch, so the responses land in the returned list.
Result<FetchListPtr> ImapEngine::fetchByUid(quint32 uid, mailimap_fetch_type *type, const QString &what)
{
    SetPtr one(mailimap_set_new_single(uid));
    clist *raw = nullptr;
    const int rc = mailimap_uid_fetch(m_session.get(), one.get(), type, &raw);
    FetchListPtr result(raw);
    if (!isSuccess(rc)) {
        result.reset(); // freed before failure() looks at the session
        return failure(rc, what);
    }
    return result;
}

// A UID FETCH of an expunged UID still succeeds, with no data, so existence is whether a response
// for this UID came back.
Result<bool> ImapEngine::uidExists(quint32 uid)
{
    FetchTypePtr type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_uid());
    Result<FetchListPtr> fetched = fetchByUid(uid, type.get(), QStringLiteral("Looking up the message"));
    if (!fetched)
        return fetched.error();
    FetchListPtr result = std::move(fetched).value();
    for (clistiter *it = clist_begin(result.get()); it; it = clist_next(it)) {
        Envelope row;
        if (imap::envelopeFromAttributes(static_cast<mailimap_msg_att *>(clist_content(it)), row) && row.uid == uid)
            return true;
    }
    return false;
}

namespace {
EngineError gone()
{
    return fail(errc::MessageGone, QStringLiteral("The message no longer exists on the server."));
}
} // namespace

// Two round trips: structure and headers first, then the text part through fetchAttachment.
Result<MessageContent> ImapEngine::fetchMessage(quint32 uid, Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
        return s.error();
    if (Status s = checkMailboxUnchanged(); !s)
        return s.error();
    progress.report(QStringLiteral("Reading the message"), 0);

    // First the structure, the Message-ID and the receipt header; BODY.PEEK never sets \Seen.
    FetchTypePtr type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_envelope());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_bodystructure());
    clist *headerNames = clist_new();
    clist_append(headerNames, strdup("DISPOSITION-NOTIFICATION-TO"));
    mailimap_fetch_type_new_fetch_att_list_add(
        type.get(), mailimap_fetch_att_new_body_peek_section(
                        mailimap_section_new_header_fields(mailimap_header_list_new(headerNames))));
    Result<FetchListPtr> fetched = fetchByUid(uid, type.get(), QStringLiteral("Reading the message"));
    if (!fetched)
        return fetched.error();
    FetchListPtr result = std::move(fetched).value();
    imap::Structure structure;
    bool found = false;
    for (clistiter *it = clist_begin(result.get()); it && !found; it = clist_next(it))
        found = imap::structureFromAttributes(static_cast<mailimap_msg_att *>(clist_content(it)), uid, structure);
    result.reset();
    if (!found)
        return gone();
    // Checked between the round trips, so a cancel skips the text download.
    if (progress.cancelled())
        return cancelledError();

    MessageContent content;
    content.messageId = structure.messageId;
    content.receiptRequested = structure.receiptRequested;
    content.attachments = structure.attachments;
    // With no text part, noteText stays empty; attachments are only listed here and fetched on
    // demand.
    if (!structure.textPart.partId.isEmpty()) {
        // fetchAttachment repeats the session and UIDVALIDITY checks, which pass again here.
        Result<QByteArray> bytes = fetchAttachment(uid, structure.textPart, progress);
        if (!bytes)
            return bytes.error();
        content.noteText = imap::noteText(bytes.value(), structure.textCharset, structure.textIsHtml);
    }
    return content;
}

Result<QByteArray> ImapEngine::fetchAttachment(quint32 uid, const Attachment &attachment, Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
        return s.error();
    if (Status s = checkMailboxUnchanged(); !s)
        return s.error();
    // parse yields the part's section numbers and transfer encoding; an id that does not parse is
    // reported as not part of the message.
    imap::PartLocator part = imap::PartLocator::parse(attachment.partId);
    if (!part.valid())
        return fail(errc::AttachmentNotFound, QStringLiteral("The attachment \"%1\" is not part of the message.")
                                                  .arg(attachment.name));
    progress.report(QStringLiteral("Reading \"%1\"").arg(attachment.name), 0);

    clist *ids = clist_new();
    for (quint32 n : part.numbers) {
        // malloc, because libetpan frees the list and its items with free() when the fetch type is
        // freed.
        auto *id = static_cast<uint32_t *>(malloc(sizeof(uint32_t)));
        *id = n;
        clist_append(ids, id);
    }
    FetchTypePtr type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(
        type.get(), mailimap_fetch_att_new_body_peek_section(mailimap_section_new_part(mailimap_section_part_new(ids))));
    Result<FetchListPtr> fetched = fetchByUid(uid, type.get(), QStringLiteral("Reading the attachment"));
    if (!fetched)
        return fetched.error();
    FetchListPtr result = std::move(fetched).value();
    QByteArray encoded;
    bool found = false;
    for (clistiter *it = clist_begin(result.get()); it && !found; it = clist_next(it))
        found = imap::sectionFromAttributes(static_cast<mailimap_msg_att *>(clist_content(it)), uid, encoded);
    result.reset();
    if (!found)
        return gone();
    // The section comes back still transfer-encoded; part.encoding says how to decode it.
    return imap::decodeTransfer(encoded, part.encoding);
}

Result<QList<Recipient>> ImapEngine::fetchRecipients(quint32 uid, Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
        return s.error();
    if (Status s = checkMailboxUnchanged(); !s)
        return s.error();
    progress.report(QStringLiteral("Reading the recipients"), 0);
    FetchTypePtr type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_envelope());
    Result<FetchListPtr> fetched = fetchByUid(uid, type.get(), QStringLiteral("Reading the recipients"));
    if (!fetched)
        return fetched.error();
    FetchListPtr result = std::move(fetched).value();
    QList<Recipient> recipients;
    bool found = false;
    for (clistiter *it = clist_begin(result.get()); it && !found; it = clist_next(it))
        found = imap::recipientsFromAttributes(static_cast<mailimap_msg_att *>(clist_content(it)), uid, recipients);
    result.reset();
    if (!found)
        return gone();
    // The cache written at sign-off keeps them, so a later session need not ask again.
    auto row = std::lower_bound(m_lastList.begin(), m_lastList.end(), uid,
                                [](const Envelope &e, quint32 u) { return e.uid < u; });
    if (row != m_lastList.end() && row->uid == uid) {
        row->recipients = recipients;
        row->recipientsLoaded = true;
        m_cacheDirty = m_cache != nullptr && m_lastValidity != 0;
    }
    return recipients;
}

// The silent form of +FLAGS adds \Seen without the server sending back the new flags.
Status ImapEngine::markRead(quint32 uid, Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
        return s;
    if (Status s = checkMailboxUnchanged(); !s)
        return s;
    // The flag list becomes part of the store attribute, which StorePtr frees.
    mailimap_flag_list *flags = mailimap_flag_list_new_empty();
    mailimap_flag_list_add(flags, mailimap_flag_new_seen());
    StorePtr store(mailimap_store_att_flags_new_add_flags_silent(flags));
    SetPtr one(mailimap_set_new_single(uid));
    const int rc = mailimap_uid_store(m_session.get(), one.get(), store.get());
    if (!isSuccess(rc))
        return failure(rc, QStringLiteral("Marking the message read"));
    return Done{};
}

bool ImapEngine::hasUidPlus() const
{
    // The capability comes from the session, so without one the answer is false.
    return m_session && mailimap_has_extension(m_session.get(), const_cast<char *>("UIDPLUS"));
}

Status ImapEngine::deleteMessage(quint32 uid, Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
        return s;
    if (Status s = checkMailboxUnchanged(); !s)
        return s;
    progress.report(QStringLiteral("Deleting the message"), 0);
    // UID STORE on a UID that no longer exists succeeds silently, so existence is checked first to
    // report MessageGone.
    Result<bool> exists = uidExists(uid);
    if (!exists)
        return exists.error();
    if (!exists.value())
        return gone();

    mailimap_flag_list *flags = mailimap_flag_list_new_empty();
    mailimap_flag_list_add(flags, mailimap_flag_new_deleted());
    StorePtr store(mailimap_store_att_flags_new_add_flags_silent(flags));
    SetPtr one(mailimap_set_new_single(uid));
    int rc = mailimap_uid_store(m_session.get(), one.get(), store.get());
    if (!isSuccess(rc))
        return failure(rc, QStringLiteral("Deleting the message"));
    // UID EXPUNGE removes only this message; a plain EXPUNGE would also remove what
    // other clients have marked deleted, so it is the fallback for older servers.
    if (hasUidPlus())
        rc = mailimap_uid_expunge(m_session.get(), one.get());
    else
        rc = mailimap_expunge(m_session.get());
    if (!isSuccess(rc))
        return failure(rc, QStringLiteral("Removing the deleted message"));
    return Done{};
}

// Uses no IMAP session, only the sign-on state and the password kept by open().
Status ImapEngine::send(const OutgoingMessage &message, Progress &progress)
{
    if (!m_signedOn)
        return fail(errc::NotSignedOn, QStringLiteral("The session is not signed on."));
    if (!m_profile.smtp.isSet())
        return fail(errc::SendFailure, QStringLiteral("This profile names no outgoing (SMTP) mail server."));
    if (Status checked = checkEnvelope(message); !checked)
        return checked;
    return smtpSend(m_profile, m_password, message, progress);
}

void ImapEngine::close()
{
    // Cleared first, so libetpan's progress callback reports nowhere during LOGOUT.
    m_progress = nullptr; // the last call's progress may be gone: sign-off reports nowhere
    // Written at sign-off, not while listing: the first list is not slowed by it.
    if (m_cacheDirty && m_cache)
        m_cache->store(cacheKey(), m_lastValidity, m_lastList, m_lastModSeq);
    m_cacheDirty = false;
    m_lastList.clear();
    // LOGOUT only when a stream exists; a dropped session just has its state cleared.
    if (m_session && m_session->imap_stream) {
        // A short wait: sign-off never hangs on a dead network.
        mailimap_set_timeout(m_session.get(), std::min(m_timeout, 5));
        if (mailstream_low *low = mailstream_get_low(m_session->imap_stream))
            mailstream_low_set_timeout(low, std::min(m_timeout, 5));
        mailimap_logout(m_session.get());
    }
    dropSession();
    m_signedOn = false;
    m_lastValidity = 0;
    m_highestModSeq = m_lastModSeq = 0;
    // The characters are overwritten before the string is released.
    m_password.fill(QChar(0));
    m_password.clear();
}

// The engine gets the default network timeout and a header cache file in the profile's own folder.
std::unique_ptr<Engine> makeImapEngine(const Profile &profile)
{
    auto engine = std::make_unique<ImapEngine>(profile);
    engine->setHeaderCacheFile(profileFolder(profile) + QStringLiteral("/imap-headers.sqlite"));
    return engine;
}

} // namespace messaging
