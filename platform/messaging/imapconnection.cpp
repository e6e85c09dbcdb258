/*
 * Opens a signed-on IMAP session through libetpan. It resolves the host, connects a non-blocking
 * socket with cancellable waits, and checks the plain greeting. It then wraps the descriptor in a
 * plain or TLS stream, verifies the certificate, upgrades through STARTTLS where asked, signs on
 * and selects INBOX, with QRESYNC when the caller wants a modification sequence. A SocketCanceller
 * holds the connection's descriptor under a mutex, so cancel() can shut it down during a wait;
 * open()'s guard releases it on every early return. imapError maps libetpan codes to errc numbers,
 * and any failure seen after a cancel becomes UserCancel.
 */
#include "platform/messaging/imapconnection.h"

#include "platform/messaging/imapnestingguard.h"
#include "platform/messaging/textcheck.h"
#include "platform/messaging/tlschain.h"

#include <libetpan/libetpan.h>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace messaging {

// Deleter for ImapPtr, so a session dropped on any return path of open() is freed through
// libetpan.
void ImapFree::operator()(mailimap *m) const
{
    mailimap_free(m);
}

// Returned wherever progress reports a cancel, so a stream broken by Cancel's shutdown is reported
// as UserCancel, not as a network failure.
EngineError cancelledError()
{
    return fail(errc::UserCancel, QStringLiteral("The operation was cancelled."));
}

// Holds at most one descriptor: a descriptor attached earlier is closed before the new one
// replaces it.
void SocketCanceller::attach(int fd)
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

// Closes and forgets the descriptor; a second call does nothing because m_fd is then -1.
void SocketCanceller::release()
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Shuts the socket down instead of closing it, so a poll or read blocked on it returns at once
// while the descriptor stays owned until release() closes it.
void SocketCanceller::cancel()
{
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0)
        ::shutdown(m_fd, SHUT_RDWR);
}

namespace {

// libetpan reports success with one of three codes, depending on the state the server's answer put
// the session in; each counts as success here.
bool isSuccess(int rc)
{
    return rc == MAILIMAP_NO_ERROR || rc == MAILIMAP_NO_ERROR_AUTHENTICATED || rc == MAILIMAP_NO_ERROR_NON_AUTHENTICATED;
}

// Callback data for the TLS context; it lives on the caller's stack, only while the stream is
// being opened.
struct TlsSetup
{
    QByteArray serverName; // empty for an IP address: SNI carries host names only
};

// Called by libetpan while it sets up the TLS context; sets SNI only when a host name was stored.
void onTlsContext(mailstream_ssl_context *context, void *data)
{
    auto *setup = static_cast<TlsSetup *>(data);
    if (!setup->serverName.isEmpty())
        mailstream_ssl_set_server_name(context, setup->serverName.data());
}

// Waits in short slices, so that Cancel is seen while nothing arrives.
enum class Wait { Ready, TimedOut, Cancelled, Failed };
// Polls in slices of at most 100 ms until the deadline, checking Cancel before each slice: seconds
// = 5 gives a limit of 5000 ms, about 50 polls when nothing happens.
Wait waitFor(int fd, short events, int seconds, Progress &progress)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = qint64(seconds) * 1000;
    for (;;) {
        if (progress.cancelled())
            return Wait::Cancelled;
        const qint64 left = limit - clock.elapsed();
        if (left <= 0)
            return Wait::TimedOut;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<qint64>(left, 100)));
        // A cancel shuts the socket down, which also makes it "ready".
        if (n > 0)
            return progress.cancelled() ? Wait::Cancelled : Wait::Ready;
        // A signal interruption (EINTR) only starts the next slice; any other poll error ends the
        // wait.
        if (n < 0 && errno != EINTR)
            return Wait::Failed;
    }
}

// What a stranger's greeting said, printable and short, for the error text.
QString shownGreeting(const QByteArray &bytes)
{
    // Keeps at most 40 bytes and stops at the first line end, replacing unprintable bytes with
    // '?': "HTTP/1.1 400 Bad Request\r\n..." shows as "HTTP/1.1 400 Bad Request".
    QString text;
    for (char c : bytes.left(40)) {
        if (c == '\r' || c == '\n')
            break;
        text += (c >= 0x20 && c < 0x7f) ? QChar::fromLatin1(c) : QChar(u'?');
    }
    return text;
}

} // namespace

// nestingTripped is not owned; it is handed to guardNesting for every stream layer this connection
// builds.
ImapConnection::ImapConnection(const Profile &profile, int timeoutSeconds, std::shared_ptr<SocketCanceller> canceller,
                               std::atomic_bool *nestingTripped)
    : m_profile(profile), m_timeout(timeoutSeconds), m_canceller(std::move(canceller)), m_nestingTripped(nestingTripped)
{
}

// Clamped to 1..10 seconds: a timeout of 30 waits 10 s for the greeting, a timeout of 0 waits 1 s.
int ImapConnection::greetingWaitSeconds(int timeoutSeconds) { return std::clamp(timeoutSeconds, 1, 10); }

// A cancel takes precedence over the libetpan code, since Cancel's shutdown itself makes the call
// fail.
EngineError ImapConnection::failure(mailimap *session, int rc, const QString &what, Progress &progress) const
{
    if (progress.cancelled())
        return cancelledError();
    return imapError(session, rc, what, m_profile.imap.host);
}

// Codes meaning the connection itself is unusable; imapError reports these without quoting the
// server's last response.
bool imapStreamBroken(int rc)
{
    switch (rc) {
    case MAILIMAP_ERROR_STREAM:
    case MAILIMAP_ERROR_CONNECTION_REFUSED:
    case MAILIMAP_ERROR_PARSE:
    case MAILIMAP_ERROR_FATAL:
    case MAILIMAP_ERROR_BAD_STATE:
    case MAILIMAP_ERROR_DONT_ACCEPT_CONNECTION:
    case MAILIMAP_ERROR_SSL:
        return true;
    default:
        return false;
    }
}

// session may be null. Example: rc MAILIMAP_ERROR_LOGIN with a response "NO Invalid credentials"
// gives LoginFailure, "The mail server refused the user name or password: NO Invalid credentials";
// with no response text the message ends in ".".
EngineError imapError(const mailimap *session, int rc, const QString &what, const QString &host)
{
    if (imapStreamBroken(rc))
        return fail(errc::NetworkFailure,
                    QStringLiteral("%1: the connection to the mail server %2 failed, was lost or timed out.").arg(what, host));
    QString serverText;
    if (session && session->imap_response)
        serverText = QString::fromUtf8(session->imap_response).trimmed();
    const QString quoted = serverText.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + serverText;
    if (rc == MAILIMAP_ERROR_LOGIN)
        return fail(errc::LoginFailure, QStringLiteral("The mail server refused the user name or password%1").arg(quoted));
    return fail(errc::NetworkFailure, QStringLiteral("%1 failed%2").arg(what, quoted));
}

// Tries each resolved address in order and returns the first descriptor whose connect completes;
// the connect-time error is built up front and returned only when every address failed.
Result<int> ImapConnection::connectSocket(Progress &progress)
{
    const EngineError unreachable =
        fail(errc::NetworkFailure, QStringLiteral("Connecting: the connection to the mail server %1 failed, was lost or "
                                                  "timed out.")
                                       .arg(m_profile.imap.host));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const QByteArray host = m_profile.imap.host.toUtf8();
    const QByteArray port = QByteArray::number(m_profile.imap.port);
    // A failed lookup gets its own "could not be found" text, distinct from the unreachable case.
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) != 0 || !found)
        return fail(errc::NetworkFailure,
                    QStringLiteral("The mail server %1 could not be found.").arg(m_profile.imap.host));
    // Frees the address list on every return, including the early cancel return inside the loop.
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    for (addrinfo *a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        // Ours from here: Cancel shuts it down, release() closes it.
        m_canceller->attach(fd);
        // EINPROGRESS is the normal answer of a non-blocking connect; any other error moves on to
        // the next address.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0 && errno != EINPROGRESS) {
            m_canceller->release();
            continue;
        }
        // Writability marks the end of the connect; SO_ERROR then tells whether it succeeded.
        const Wait w = waitFor(fd, POLLOUT, m_timeout, progress);
        if (w == Wait::Cancelled) {
            m_canceller->release();
            return cancelledError();
        }
        int error = 0;
        socklen_t length = sizeof error;
        // A timeout and a refused connect both try the next address, and m_timeout applies to
        // each, so two unreachable addresses with a 30 s timeout can take up to 60 s.
        if (w != Wait::Ready || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            m_canceller->release();
            continue;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        // The descriptor stays attached to the canceller; open()'s guard closes it if a later step
        // fails.
        return fd;
    }
    return unreachable;
}

// Called only for plain and STARTTLS profiles; a TLS profile's server sends nothing before the
// handshake.
Status ImapConnection::awaitGreeting(int fd, Progress &progress)
{
    // A server that waits for a TLS handshake says nothing: tell that apart from a
    // dead one, and say what to change.
    const Wait w = waitFor(fd, POLLIN, greetingWaitSeconds(m_timeout), progress);
    if (w == Wait::Cancelled)
        return cancelledError();
    if (w != Wait::Ready)
        return fail(errc::NetworkFailure,
                    QStringLiteral("The mail server %1 sent no greeting on port %2. If it expects TLS from the start "
                                   "(as on port 993), choose TLS instead of %3 in the profile.")
                        .arg(m_profile.imap.host)
                        .arg(m_profile.imap.port)
                        .arg(m_profile.imap.security == Security::StartTls ? QStringLiteral("STARTTLS")
                                                                           : QStringLiteral("no encryption")));
    char head[64];
    // MSG_PEEK leaves the greeting in the socket, so mailimap_connect still reads it afterwards.
    const ssize_t n = ::recv(fd, head, sizeof head, MSG_PEEK);
    if (n <= 0)
        return fail(errc::NetworkFailure, QStringLiteral("The mail server %1 closed the connection without a greeting.")
                                              .arg(m_profile.imap.host));
    const QByteArray greeting(head, n);
    // An IMAP greeting is an untagged response, which begins with "* ".
    if (!greeting.startsWith("* ")) {
        // TLS records start with byte 0x15 or 0x16; anything else is another protocol.
        const bool tls = static_cast<unsigned char>(head[0]) == 0x15 || static_cast<unsigned char>(head[0]) == 0x16;
        return fail(errc::NetworkFailure,
                    tls ? QStringLiteral("The mail server %1 answered with TLS on port %2: choose TLS instead of %3 in "
                                         "the profile.")
                              .arg(m_profile.imap.host)
                              .arg(m_profile.imap.port)
                              .arg(m_profile.imap.security == Security::StartTls ? QStringLiteral("STARTTLS")
                                                                                 : QStringLiteral("no encryption"))
                        : QStringLiteral("The server %1 on port %2 is not an IMAP mail server (it greeted with \"%3\"). "
                                         "Check the port and the security setting in the profile.")
                              .arg(m_profile.imap.host)
                              .arg(m_profile.imap.port)
                              .arg(shownGreeting(greeting)));
    }
    return Done{};
}

// Copies each DER certificate out of libetpan's chain and frees the chain before verifying; with
// no chain the empty list goes to tls::verifyChain, which decides.
Status ImapConnection::verifyPeer(mailimap *session)
{
    carray *chain = mailstream_get_certificate_chain(session->imap_stream);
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

// Runs CAPABILITY, STARTTLS, the handshake on the same descriptor, certificate verification and a
// fresh CAPABILITY, in that order; each failure ends the session through open()'s guard.
Status ImapConnection::startTls(mailimap *session, Progress &progress)
{
    // Capabilities as offered before TLS only decide whether STARTTLS is possible.
    mailimap_capability_data *caps = nullptr;
    int rc = mailimap_capability(session, &caps);
    if (caps)
        mailimap_capability_data_free(caps);
    if (!isSuccess(rc))
        return failure(session, rc, QStringLiteral("Asking the server's capabilities"), progress);
    // Checked against the capabilities libetpan stored in the session from the CAPABILITY answer
    // just above.
    if (!mailimap_has_extension(session, const_cast<char *>("STARTTLS")))
        return fail(errc::CertificateRefused,
                    QStringLiteral("The mail server %1 does not offer STARTTLS, which this profile requires.")
                        .arg(m_profile.imap.host));
    rc = mailimap_starttls(session);
    // Bytes already buffered after the server's OK were sent in the clear before the
    // handshake: an attacker's injection. Nothing of this session can be trusted.
    if (rc != MAILIMAP_NO_ERROR || session->imap_stream->read_buffer_len != 0) {
        if (progress.cancelled())
            return cancelledError();
        return fail(errc::CertificateRefused,
                    QStringLiteral("The mail server %1 did not start TLS properly; the connection was closed.")
                        .arg(m_profile.imap.host));
    }
    TlsSetup tlsSetup;
    // SNI is left out for an IP address, as TlsSetup's field notes.
    if (!tls::isIpAddress(m_profile.imap.host))
        tlsSetup.serverName = m_profile.imap.host.toUtf8();
    mailstream_low *plain = mailstream_get_low(session->imap_stream);
    const int fd = mailstream_low_get_fd(plain);
    mailstream_low *secure =
        fd < 0 ? nullptr : mailstream_low_tls_open_with_callback_timeout(fd, m_timeout, onTlsContext, &tlsSetup);
    if (!secure) {
        if (progress.cancelled())
            return cancelledError();
        return fail(errc::CertificateRefused,
                    QStringLiteral("The TLS handshake with %1 failed; the connection was closed.")
                        .arg(m_profile.imap.host));
    }
    mailstream_low_free(plain); // frees the wrappers only: the socket lives on in `secure`
    // The TLS layer gets the same nesting guard as the plain layer it replaces, so the guard
    // applies for the whole session.
    mailstream_set_low(session->imap_stream, imap::guardNesting(secure, m_nestingTripped));
    if (Status verified = verifyPeer(session); !verified)
        return verified;
    // What the server said before TLS may have been forged: ask again.
    caps = nullptr;
    rc = mailimap_capability(session, &caps);
    if (caps)
        mailimap_capability_data_free(caps);
    if (!isSuccess(rc))
        return failure(session, rc, QStringLiteral("Asking the server's capabilities"), progress);
    return Done{};
}

// Returns true only when the server advertises both QRESYNC and CONDSTORE and its ENABLED answer
// lists QRESYNC, compared without regard to case; otherwise the session goes on without it.
bool enableQresync(mailimap *session)
{
    if (!mailimap_has_qresync(session) || !mailimap_has_condstore(session))
        return false;
    clist *names = clist_new();
    clist_append(names, mailimap_capability_new(MAILIMAP_CAPABILITY_NAME, nullptr, strdup("QRESYNC")));
    mailimap_capability_data *wanted = mailimap_capability_data_new(names);
    mailimap_capability_data *enabled = nullptr;
    const int rc = mailimap_enable(session, wanted, &enabled);
    mailimap_capability_data_free(wanted);
    bool on = false;
    if (isSuccess(rc) && enabled && enabled->cap_list)
        for (clistiter *it = clist_begin(enabled->cap_list); it; it = clist_next(it)) {
            auto *cap = static_cast<struct mailimap_capability *>(clist_content(it));
            on = on || (cap->cap_type == MAILIMAP_CAPABILITY_NAME && cap->cap_data.cap_name
                        && qstricmp(cap->cap_data.cap_name, "QRESYNC") == 0);
        }
    if (enabled)
        mailimap_capability_data_free(enabled);
    return on;
}

// highestModSeq is reset first, so a plain SELECT reports 0; with QRESYNC, SELECT CONDSTORE
// reports the server's value.
int selectInbox(mailimap *session, bool qresync, quint64 &highestModSeq)
{
    highestModSeq = 0;
    if (!qresync)
        return mailimap_select(session, "INBOX");
    uint64_t modseq = 0;
    const int rc = mailimap_select_condstore(session, "INBOX", &modseq);
    highestModSeq = modseq;
    return rc;
}

// highestModSeq null means the caller does not want one, and QRESYNC is then not tried.
Result<ImapPtr> ImapConnection::open(const QString &password, Progress &progress, quint64 *highestModSeq)
{
    progress.report(QStringLiteral("Connecting to %1").arg(m_profile.imap.host), 0);
    // Every early return below frees the half-made session; the socket goes with it.
    struct ReleaseOnFailure
    {
        SocketCanceller *canceller;
        bool keep = false;
        ~ReleaseOnFailure()
        {
            if (!keep)
                canceller->release();
        }
    } guard{m_canceller.get()};

    Result<int> socket = connectSocket(progress);
    if (!socket)
        return socket.error();
    const int fd = socket.value();
    const Security security = m_profile.imap.security;
    // Only plain and STARTTLS profiles peek at the greeting; for TLS the server speaks only after
    // the handshake.
    if (security != Security::Tls)
        if (Status greeted = awaitGreeting(fd, progress); !greeted)
            return greeted.error();

    ImapPtr session(mailimap_new(0, nullptr));
    if (!session)
        return fail(errc::NetworkFailure, QStringLiteral("Out of memory."));
    // libetpan's timeout for each network operation of the session, the same m_timeout used for
    // the connect.
    mailimap_set_timeout(session.get(), m_timeout);
    // libetpan closes its own copy of the descriptor; ours stays for Cancel.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // The original descriptor is still closed by the guard when the duplicate cannot be made.
    if (own < 0)
        return fail(errc::NetworkFailure, QStringLiteral("Out of file descriptors."));
    mailstream *stream = nullptr;
    if (security == Security::Tls) {
        TlsSetup tlsSetup;
        if (!tls::isIpAddress(m_profile.imap.host))
            tlsSetup.serverName = m_profile.imap.host.toUtf8();
        stream = mailstream_ssl_open_with_callback_timeout(own, m_timeout, onTlsContext, &tlsSetup);
        // No stream took the duplicate, so it is closed here; the guard closes the original.
        if (!stream) {
            ::close(own);
            if (progress.cancelled())
                return cancelledError();
            return fail(errc::NetworkFailure,
                        QStringLiteral("Connecting: the TLS handshake with the mail server %1 failed. If the server "
                                       "expects STARTTLS or no encryption on port %2, choose that in the profile.")
                            .arg(m_profile.imap.host)
                            .arg(m_profile.imap.port));
        }
    } else {
        stream = mailstream_socket_open_timeout(own, m_timeout);
        if (!stream) {
            ::close(own);
            return fail(errc::NetworkFailure, QStringLiteral("Out of memory."));
        }
    }
    // The nesting guard wraps the lowest layer before any byte is read through the stream.
    mailstream_set_low(stream, imap::guardNesting(mailstream_get_low(stream), m_nestingTripped));
    // The session owns the stream from here, also when the greeting fails.
    int rc = mailimap_connect(session.get(), stream);
    if (!isSuccess(rc)) {
        // A greeting that skipped the peek (TLS) or passed its "* " check but still is not IMAP
        // fails to parse here, and gets a text pointing at the port and security setting.
        if (rc == MAILIMAP_ERROR_PARSE && !progress.cancelled())
            return fail(errc::NetworkFailure,
                        QStringLiteral("The server %1 on port %2 did not greet as an IMAP mail server. Check the port "
                                       "and the security setting in the profile.")
                            .arg(m_profile.imap.host)
                            .arg(m_profile.imap.port));
        return failure(session.get(), rc, QStringLiteral("Connecting"), progress);
    }
    // The certificate is checked before LOGIN, so the password is sent only after the peer has
    // been verified.
    if (security == Security::Tls)
        if (Status verified = verifyPeer(session.get()); !verified)
            return verified.error();
    if (progress.cancelled())
        return cancelledError();
    // STARTTLS completes before LOGIN, so the password never crosses the plain connection.
    if (security == Security::StartTls)
        if (Status secured = startTls(session.get(), progress); !secured)
            return secured.error();

    progress.report(QStringLiteral("Signing on as %1").arg(m_profile.user), 0);
    // Servers may announce more after LOGIN (UIDPLUS among them), often in LOGIN's own
    // answer: what was known before is forgotten, so whatever is known afterwards came
    // with the sign-on, and only a server that sent nothing is asked.
    mailimap_connection_info *info = session->imap_connection_info;
    if (info && info->imap_capability) {
        mailimap_capability_data_free(info->imap_capability);
        info->imap_capability = nullptr;
    }
    const QByteArray user = m_profile.user.toUtf8();
    QByteArray secret = password.toUtf8();
    rc = mailimap_login(session.get(), user.constData(), secret.constData());
    // The UTF-8 copy of the password is wiped right after LOGIN, whether it succeeded or not.
    wipe(secret);
    if (!isSuccess(rc))
        return failure(session.get(), rc, QStringLiteral("Signing on"), progress);
    mailimap_capability_data *caps = nullptr;
    // CAPABILITY is asked only when LOGIN's answer carried none; libetpan keeps the result in the
    // session info, and the returned copy is freed.
    if (!info || !info->imap_capability)
        if (isSuccess(mailimap_capability(session.get(), &caps)) && caps)
            mailimap_capability_data_free(caps);
    if (progress.cancelled())
        return cancelledError();
    // QRESYNC is tried only when the caller passed a place for the modification sequence.
    const bool qresync = highestModSeq && enableQresync(session.get());
    quint64 modseq = 0;
    rc = selectInbox(session.get(), qresync, modseq);
    // The value is written whether or not SELECT succeeded; on failure it is 0 unless libetpan's
    // CONDSTORE call set one.
    if (highestModSeq)
        *highestModSeq = modseq;
    if (!isSuccess(rc))
        return failure(session.get(), rc, QStringLiteral("Opening the inbox"), progress);
    // From here the canceller keeps the descriptor, so Cancel can shut it down during any later
    // command of the session.
    guard.keep = true;
    return session;
}

} // namespace messaging
