#include "platform/messaging/imapengine.h"

#include "platform/messaging/imapheadercache.h"
#include "platform/messaging/imapstructure.h"
#include "platform/messaging/smtpsender.h"
#include "platform/messaging/tlschain.h"
#include "platform/messaging/datafolders.h"
#include "platform/messaging/enginefactory.h"

#include <libetpan/libetpan.h>

#include <QTimeZone>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <mutex>

namespace messaging {

void FetchListFree::operator()(clist_s *list) const { mailimap_fetch_list_free(list); }

void ImapFree::operator()(mailimap *m) const
{
    mailimap_free(m);
}

namespace {

// libetpan's C lists and sets get their deleters once, here.
template <auto FreeFn> struct CFree
{
    template <class T> void operator()(T *p) const { FreeFn(p); }
};
using SetPtr = std::unique_ptr<mailimap_set, CFree<mailimap_set_free>>;
using FetchTypePtr = std::unique_ptr<mailimap_fetch_type, CFree<mailimap_fetch_type_free>>;
using StorePtr = std::unique_ptr<mailimap_store_att_flags, CFree<mailimap_store_att_flags_free>>;

void ignoreSigPipe()
{
    // A server that closes the socket under a write must not end the program.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

bool isSuccess(int rc)
{
    return rc == MAILIMAP_NO_ERROR || rc == MAILIMAP_NO_ERROR_AUTHENTICATED || rc == MAILIMAP_NO_ERROR_NON_AUTHENTICATED;
}

EngineError cancelled()
{
    return fail(errc::UserCancel, QStringLiteral("The operation was cancelled."));
}

// Context of the streamed envelope fetch: rows go straight into the list.
struct ListContext
{
    QList<Envelope> *rows = nullptr;
    Progress *progress = nullptr;
    mailstream *stream = nullptr;
    bool cancelled = false;
};

void onListedMessage(mailimap_msg_att *att, void *context)
{
    auto *ctx = static_cast<ListContext *>(context);
    Envelope row;
    if (imap::envelopeFromAttributes(att, row))
        ctx->rows->append(std::move(row));
    if ((ctx->rows->size() & 511) == 0) {
        ctx->progress->report(QStringLiteral("Fetching messages"), ctx->rows->size());
        // The fetch cannot be stopped between lines from here; cancelling the stream
        // ends it at the next read, and the session is opened again on next use.
        if (!ctx->cancelled && ctx->progress->cancelled()) {
            ctx->cancelled = true;
            mailstream_cancel(ctx->stream);
        }
    }
}

void onItemsProgress(size_t, size_t, void *) {}

struct TlsSetup
{
    QByteArray serverName; // empty for an IP address: SNI carries host names only
};

void onTlsContext(mailstream_ssl_context *context, void *data)
{
    auto *setup = static_cast<TlsSetup *>(data);
    if (!setup->serverName.isEmpty())
        mailstream_ssl_set_server_name(context, setup->serverName.data());
}

} // namespace

ImapEngine::ImapEngine(Profile profile, int timeoutSeconds)
    : m_profile(std::move(profile)), m_timeout(timeoutSeconds)
{
    ignoreSigPipe();
}

ImapEngine::~ImapEngine()
{
    close();
}

EngineError ImapEngine::failure(int rc, const QString &what)
{
    QString serverText;
    if (m_session && m_session->imap_response)
        serverText = QString::fromUtf8(m_session->imap_response).trimmed();
    switch (rc) {
    case MAILIMAP_ERROR_STREAM:
    case MAILIMAP_ERROR_CONNECTION_REFUSED:
    case MAILIMAP_ERROR_PARSE:
    case MAILIMAP_ERROR_FATAL:
    case MAILIMAP_ERROR_BAD_STATE:
    case MAILIMAP_ERROR_DONT_ACCEPT_CONNECTION:
    case MAILIMAP_ERROR_SSL:
        // The stream is no longer usable: the next call signs on again.
        m_session.reset();
        return fail(errc::NetworkFailure,
                    QStringLiteral("%1: the connection to the mail server %2 failed, was lost or timed out.")
                        .arg(what, m_profile.imap.host));
    case MAILIMAP_ERROR_LOGIN:
        return fail(errc::LoginFailure,
                    QStringLiteral("The mail server refused the user name or password%1")
                        .arg(serverText.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + serverText));
    default:
        return fail(errc::NetworkFailure,
                    QStringLiteral("%1 failed%2").arg(what, serverText.isEmpty() ? QStringLiteral(".")
                                                                                 : QStringLiteral(": ") + serverText));
    }
}

Status ImapEngine::verifyPeer()
{
    carray *chain = mailstream_get_certificate_chain(m_session->imap_stream);
    QList<QByteArray> der;
    if (chain) {
        for (unsigned i = 0; i < carray_count(chain); ++i) {
            auto *cert = static_cast<MMAPString *>(carray_get(chain, i));
            der.append(QByteArray(cert->str, static_cast<qsizetype>(cert->len)));
        }
        mailstream_certificate_chain_free(chain);
    }
    return tls::verifyChain(der, m_profile.imap.host, m_profile.caFile);
}

Status ImapEngine::connectAndLogin(Progress &progress)
{
    m_session.reset();
    m_session.reset(mailimap_new(0, nullptr));
    if (!m_session)
        return fail(errc::NetworkFailure, QStringLiteral("Out of memory."));
    mailimap_set_timeout(m_session.get(), m_timeout);
    progress.report(QStringLiteral("Connecting to %1").arg(m_profile.imap.host), 0);

    const QByteArray host = m_profile.imap.host.toUtf8();
    TlsSetup tlsSetup;
    if (!tls::isIpAddress(m_profile.imap.host))
        tlsSetup.serverName = host;

    int rc = 0;
    const Security security = m_profile.imap.security;
    if (security == Security::Tls)
        rc = mailimap_ssl_connect_with_callback(m_session.get(), host.constData(), m_profile.imap.port, onTlsContext,
                                                &tlsSetup);
    else
        rc = mailimap_socket_connect(m_session.get(), host.constData(), m_profile.imap.port);
    if (!isSuccess(rc)) {
        if (security == Security::Tls && rc != MAILIMAP_ERROR_CONNECTION_REFUSED && m_session->imap_stream == nullptr)
            rc = MAILIMAP_ERROR_SSL;
        return failure(rc, QStringLiteral("Connecting"));
    }
    if (security == Security::Tls) {
        if (Status verified = verifyPeer(); !verified) {
            m_session.reset();
            return verified;
        }
    }
    if (progress.cancelled()) {
        m_session.reset();
        return cancelled();
    }

    if (security == Security::StartTls) {
        // Capabilities as offered before TLS only decide whether STARTTLS is possible.
        mailimap_capability_data *caps = nullptr;
        rc = mailimap_capability(m_session.get(), &caps);
        if (caps)
            mailimap_capability_data_free(caps);
        if (!isSuccess(rc))
            return failure(rc, QStringLiteral("Asking the server's capabilities"));
        if (!mailimap_has_extension(m_session.get(), const_cast<char *>("STARTTLS"))) {
            m_session.reset();
            return fail(errc::CertificateRefused,
                        QStringLiteral("The mail server %1 does not offer STARTTLS, which this profile requires.")
                            .arg(m_profile.imap.host));
        }
        rc = mailimap_starttls(m_session.get());
        // Bytes already buffered after the server's OK were sent in the clear before the
        // handshake: an attacker's injection. Nothing of this session can be trusted.
        if (rc != MAILIMAP_NO_ERROR || m_session->imap_stream->read_buffer_len != 0) {
            m_session.reset();
            return fail(errc::CertificateRefused,
                        QStringLiteral("The mail server %1 did not start TLS properly; the connection was closed.")
                            .arg(m_profile.imap.host));
        }
        mailstream_low *plain = mailstream_get_low(m_session->imap_stream);
        const int fd = mailstream_low_get_fd(plain);
        mailstream_low *secure =
            fd < 0 ? nullptr
                   : mailstream_low_tls_open_with_callback_timeout(fd, m_timeout, onTlsContext, &tlsSetup);
        if (!secure) {
            m_session.reset();
            return fail(errc::CertificateRefused,
                        QStringLiteral("The TLS handshake with %1 failed; the connection was closed.")
                            .arg(m_profile.imap.host));
        }
        mailstream_low_free(plain); // frees the wrapper only: the socket lives on in `secure`
        mailstream_set_low(m_session->imap_stream, secure);
        if (Status verified = verifyPeer(); !verified) {
            m_session.reset();
            return verified;
        }
        // What the server said before TLS may have been forged: ask again.
        caps = nullptr;
        rc = mailimap_capability(m_session.get(), &caps);
        if (caps)
            mailimap_capability_data_free(caps);
        if (!isSuccess(rc))
            return failure(rc, QStringLiteral("Asking the server's capabilities"));
    }

    progress.report(QStringLiteral("Signing on as %1").arg(m_profile.user), 0);
    const QByteArray user = m_profile.user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    rc = mailimap_login(m_session.get(), user.constData(), password.constData());
    if (!isSuccess(rc)) {
        EngineError error = failure(rc, QStringLiteral("Signing on"));
        m_session.reset();
        return error;
    }
    // Servers may announce more after LOGIN (UIDPLUS among them).
    mailimap_capability_data *caps = nullptr;
    if (isSuccess(mailimap_capability(m_session.get(), &caps)) && caps)
        mailimap_capability_data_free(caps);
    return selectInbox();
}

Status ImapEngine::selectInbox()
{
    const int rc = mailimap_select(m_session.get(), "INBOX");
    if (!isSuccess(rc))
        return failure(rc, QStringLiteral("Opening the inbox"));
    m_freshlySelected = true;
    return Done{};
}

Status ImapEngine::ensureSession(Progress &progress)
{
    if (!m_signedOn)
        return fail(errc::NotSignedOn, QStringLiteral("The session is not signed on."));
    if (progress.cancelled())
        return cancelled();
    if (m_session)
        return Done{};
    return connectAndLogin(progress);
}

Status ImapEngine::open(const QString &password, Progress &progress)
{
    close();
    m_password = password;
    if (m_profile.imap.host.isEmpty() || m_profile.imap.port == 0)
        return fail(errc::NetworkFailure, QStringLiteral("The profile names no mail server."));
    Status status = connectAndLogin(progress);
    if (!status) {
        m_password.clear();
        return status;
    }
    m_signedOn = true;
    return Done{};
}

Status ImapEngine::downloadNewMail(Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
        return s;
    const int rc = mailimap_noop(m_session.get());
    if (!isSuccess(rc))
        return failure(rc, QStringLiteral("Checking for new mail"));
    return Done{};
}

Status ImapEngine::streamFetch(mailimap_set *set, bool envelopes, QList<Envelope> &rows, Progress &progress)
{
    FetchTypePtr type(mailimap_fetch_type_new_fetch_att_list_empty());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_flags());
    if (envelopes) {
        mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_internaldate());
        mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_rfc822_size());
        mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_envelope());
        mailimap_fetch_type_new_fetch_att_list_add(type.get(), mailimap_fetch_att_new_bodystructure());
    }
    ListContext context{&rows, &progress, m_session->imap_stream, false};
    // The streaming handler only runs together with a progress callback.
    mailimap_set_progress_callback(m_session.get(), nullptr, onItemsProgress, nullptr);
    mailimap_set_msg_att_handler(m_session.get(), onListedMessage, &context);
    clist *raw = nullptr;
    const int rc = mailimap_uid_fetch(m_session.get(), set, type.get(), &raw);
    FetchListPtr result(raw);
    if (m_session) {
        mailimap_set_msg_att_handler(m_session.get(), nullptr, nullptr);
        mailimap_set_progress_callback(m_session.get(), nullptr, nullptr, nullptr);
    }
    result.reset();
    if (context.cancelled) {
        m_session.reset();
        return cancelled();
    }
    if (!isSuccess(rc))
        return failure(rc, QStringLiteral("Fetching the message list"));
    return Done{};
}

namespace {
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

    QList<Envelope> cached;
    if (m_cache && validity != 0)
        cached = m_cache->load(cacheKey(), validity);
    if (cached.isEmpty()) {
        SetPtr all(mailimap_set_new_interval(1, 0));
        if (Status s = streamFetch(all.get(), true, rows, progress); !s)
            return s.error();
        if (!std::is_sorted(rows.cbegin(), rows.cend(), byUid))
            std::sort(rows.begin(), rows.end(), byUid);
    } else {
        // Known messages: only their flags (and whether they still exist); then the
        // envelopes of what arrived after the newest cached one.
        const quint32 newest = cached.last().uid;
        QList<Envelope> flags;
        SetPtr known(mailimap_set_new_interval(1, newest));
        if (Status s = streamFetch(known.get(), false, flags, progress); !s)
            return s.error();
        std::sort(flags.begin(), flags.end(), byUid);
        auto f = flags.cbegin();
        for (const Envelope &row : std::as_const(cached)) {
            while (f != flags.cend() && f->uid < row.uid)
                ++f;
            if (f != flags.cend() && f->uid == row.uid) {
                rows.append(row);
                rows.last().unread = f->unread;
            }
        }
        QList<Envelope> fresh;
        SetPtr after(mailimap_set_new_interval(newest + 1, 0));
        if (Status s = streamFetch(after.get(), true, fresh, progress); !s)
            return s.error();
        std::sort(fresh.begin(), fresh.end(), byUid);
        // "n:*" also names the newest message when n is past it: keep only what is new.
        for (Envelope &row : fresh)
            if (row.uid > newest)
                rows.append(std::move(row));
    }
    progress.report(QStringLiteral("Fetching messages"), rows.size());
    rememberList(validity, rows);
    return rows;
}

void ImapEngine::rememberList(quint32 validity, const QList<Envelope> &rows)
{
    m_lastList = rows;
    m_lastValidity = validity;
    m_cacheDirty = m_cache != nullptr && validity != 0;
}

QString ImapEngine::cacheKey() const
{
    return QStringLiteral("%1@%2:%3/INBOX").arg(m_profile.user, m_profile.imap.host).arg(m_profile.imap.port);
}

void ImapEngine::setHeaderCacheFile(const QString &path)
{
    m_cache = path.isEmpty() ? nullptr : std::make_unique<ImapHeaderCache>(path);
}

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

Result<MessageContent> ImapEngine::fetchMessage(quint32 uid, Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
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
    if (progress.cancelled())
        return cancelled();

    MessageContent content;
    content.messageId = structure.messageId;
    content.receiptRequested = structure.receiptRequested;
    content.attachments = structure.attachments;
    if (!structure.textPart.partId.isEmpty()) {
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
    imap::PartLocator part = imap::PartLocator::parse(attachment.partId);
    if (!part.valid())
        return fail(errc::AttachmentNotFound, QStringLiteral("The attachment \"%1\" is not part of the message.")
                                                  .arg(attachment.name));
    progress.report(QStringLiteral("Reading \"%1\"").arg(attachment.name), 0);

    clist *ids = clist_new();
    for (quint32 n : part.numbers) {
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
    return imap::decodeTransfer(encoded, part.encoding);
}

Status ImapEngine::markRead(quint32 uid, Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
        return s;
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
    return m_session && mailimap_has_extension(m_session.get(), const_cast<char *>("UIDPLUS"));
}

Status ImapEngine::deleteMessage(quint32 uid, Progress &progress)
{
    if (Status s = ensureSession(progress); !s)
        return s;
    progress.report(QStringLiteral("Deleting the message"), 0);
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
    // Written at sign-off, not while listing: the first list is not slowed by it.
    if (m_cacheDirty && m_cache)
        m_cache->store(cacheKey(), m_lastValidity, m_lastList);
    m_cacheDirty = false;
    m_lastList.clear();
    if (m_session && m_session->imap_stream) {
        // A short wait: sign-off never hangs on a dead network.
        mailimap_set_timeout(m_session.get(), std::min(m_timeout, 5));
        mailimap_logout(m_session.get());
    }
    m_session.reset();
    m_signedOn = false;
    m_password.fill(QChar(0));
    m_password.clear();
}

std::unique_ptr<Engine> makeImapEngine(const Profile &profile)
{
    auto engine = std::make_unique<ImapEngine>(profile);
    engine->setHeaderCacheFile(profileFolder(profile) + QStringLiteral("/imap-headers.sqlite"));
    return engine;
}

} // namespace messaging
