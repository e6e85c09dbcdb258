// Sending through an SMTP server with VMime: TLS (implicit or STARTTLS, required when
// asked for) checked against the system trust store plus the profile's CA file,
// authentication, and a timeout on every wait. Runs on the session's worker thread.
#include "platform/messaging/smtpsender.h"

#include "platform/messaging/mime.h"
#include "platform/messaging/textcheck.h"
#include "platform/messaging/tlschain.h"

#include <vmime/vmime.hpp>

#include <atomic>
#include <csignal>
#include <ctime>
#include <mutex>

namespace messaging {

namespace {

// Checks against the host the profile names, never the name VMime passes in: for a
// numeric address that is the result of a reverse lookup, which the peer may control.
class ChainVerifier : public vmime::security::cert::certificateVerifier
{
public:
    ChainVerifier(QString caFile, QString host) : m_caFile(std::move(caFile)), m_host(std::move(host)) {}

    void verify(vmime::shared_ptr<vmime::security::cert::certificateChain> chain, const vmime::string &) override
    {
        QList<QByteArray> der;
        for (size_t i = 0; chain && i < chain->getCount(); ++i) {
            const vmime::byteArray bytes = chain->getAt(i)->getEncoded();
            der.append(QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size())));
        }
        Status verdict = tls::verifyChain(der, m_host, m_caFile);
        if (!verdict) {
            m_reason = verdict.error().text;
            throw vmime::security::cert::certificateNotTrustedException();
        }
    }

    QString reason() const { return m_reason; }

private:
    QString m_caFile;
    QString m_host;
    QString m_reason;
};

// Reports the bytes of DATA sent so far, so that a slow upload counts as progress, and
// notes when the whole message (and its final dot) has gone out.
class UploadProgress : public vmime::utility::progressListener
{
public:
    explicit UploadProgress(Progress &progress) : m_progress(progress) {}
    void start(const size_t) override { m_progress.report(QStringLiteral("Sending the message"), 0); }
    void progress(const size_t current, const size_t) override
    {
        m_progress.report(QStringLiteral("Sending the message"), qint64(current));
    }
    void stop(const size_t total) override
    {
        m_progress.report(QStringLiteral("Sending the message"), qint64(total));
        m_allSent = true;
    }
    bool allSent() const { return m_allSent; }

private:
    Progress &m_progress;
    std::atomic<bool> m_allSent{false};
};

// Aborts a wait after the timeout, or at once when the user cancels. Once the whole
// message is out, the server may be delivering it: a cancel then no longer cuts the
// wait for its answer short, or a delivered message would be reported as failed.
class Deadline : public vmime::net::timeoutHandler
{
public:
    Deadline(Progress &progress, const UploadProgress &upload, int seconds)
        : m_progress(progress), m_upload(upload), m_seconds(seconds)
    {
        resetTimeOut();
    }
    bool isTimeOut() override
    {
        return (m_progress.cancelled() && !m_upload.allSent()) || std::time(nullptr) - m_start >= m_seconds;
    }
    void resetTimeOut() override { m_start = std::time(nullptr); }
    bool handleTimeOut() override { return false; }

private:
    Progress &m_progress;
    const UploadProgress &m_upload;
    int m_seconds;
    std::time_t m_start = 0;
};

class DeadlineFactory : public vmime::net::timeoutHandlerFactory
{
public:
    DeadlineFactory(Progress &progress, const UploadProgress &upload, int seconds)
        : m_progress(progress), m_upload(upload), m_seconds(seconds)
    {
    }
    vmime::shared_ptr<vmime::net::timeoutHandler> create() override
    {
        return vmime::make_shared<Deadline>(m_progress, m_upload, m_seconds);
    }

private:
    Progress &m_progress;
    const UploadProgress &m_upload;
    int m_seconds;
};

// An envelope address goes into MAIL FROM and RCPT TO as it is: nothing that could end
// the command line or the angle brackets may pass.
bool isSafeAddress(const QString &address)
{
    if (address.isEmpty() || address.size() > 320 || !address.contains(QLatin1Char('@')))
        return false;
    for (QChar c : address)
        if (c.unicode() < 0x21 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    return true;
}

} // namespace

Status checkEnvelope(const OutgoingMessage &message)
{
    if (message.recipients.isEmpty())
        return fail(errc::NoRecipients, QStringLiteral("The message has no recipients."));
    if (!isSafeAddress(message.from.address))
        return fail(errc::InvalidText, QStringLiteral("The sender's address \"%1\" is not valid.").arg(message.from.address));
    for (const Recipient &r : message.recipients)
        if (!isSafeAddress(r.address))
            return fail(errc::InvalidText, QStringLiteral("The recipient address \"%1\" is not valid.").arg(r.address));
    return Done{};
}

Status smtpSend(const Profile &profile, const QString &password, const OutgoingMessage &message, Progress &progress)
{
    if (!profile.smtp.isSet())
        return fail(errc::SendFailure, QStringLiteral("This profile names no outgoing (SMTP) mail server."));
    if (Status checked = checkEnvelope(message); !checked)
        return checked;
    Result<QByteArray> bytes = mime::build(message);
    if (!bytes)
        return bytes.error();
    return smtpSendBuilt(profile, password, message, bytes.value(), progress);
}

Status smtpSendBuilt(const Profile &profile, const QString &password, const OutgoingMessage &envelope,
                     const QByteArray &bytes, Progress &progress)
{
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
    mime::initialise();

    if (!profile.smtp.isSet())
        return fail(errc::SendFailure, QStringLiteral("This profile names no outgoing (SMTP) mail server."));
    if (Status checked = checkEnvelope(envelope); !checked)
        return checked;
    if (progress.cancelled())
        return fail(errc::UserCancel, QStringLiteral("The operation was cancelled."));
    const OutgoingMessage &message = envelope;

    auto verifier = vmime::make_shared<ChainVerifier>(profile.caFile, profile.smtp.host);
    UploadProgress upload(progress);
    const QString server = QStringLiteral("%1:%2").arg(profile.smtp.host).arg(profile.smtp.port);
    try {
        auto session = vmime::net::session::create();
        const bool implicitTls = profile.smtp.security == Security::Tls;
        vmime::utility::url url(implicitTls ? "smtps" : "smtp", profile.smtp.host.toStdString(), profile.smtp.port);
        auto transport = session->getTransport(url);
        if (profile.smtp.security == Security::StartTls) {
            transport->setProperty("connection.tls", true);
            transport->setProperty("connection.tls.required", true);
        } else if (profile.smtp.security == Security::None) {
            transport->setProperty("connection.tls", false);
        }
        if (!profile.user.isEmpty()) {
            transport->setProperty("options.need-authentication", true);
            transport->setProperty("auth.username", profile.user.toStdString());
            // One UTF-8 copy, zeroed once VMime has taken its own (which it keeps in
            // its property set until the session goes, and frees without zeroing).
            QByteArray utf8 = password.toUtf8();
            std::string secret(utf8.constData(), size_t(utf8.size()));
            transport->setProperty("auth.password", secret);
            wipe(secret);
            wipe(utf8);
        }
        transport->setCertificateVerifier(verifier);
        transport->setTimeoutHandlerFactory(vmime::make_shared<DeadlineFactory>(progress, upload, kNetworkTimeoutSeconds));

        progress.report(QStringLiteral("Connecting to %1").arg(profile.smtp.host), 0);
        transport->connect();
        progress.report(QStringLiteral("Sending the message"), 0);

        vmime::mailbox expeditor{vmime::emailAddress(message.from.address.toStdString())};
        vmime::mailboxList recipients;
        for (const Recipient &r : message.recipients)
            recipients.appendMailbox(vmime::make_shared<vmime::mailbox>(vmime::emailAddress(r.address.toStdString())));
        // Read straight from the built bytes, without a second copy.
        vmime::utility::inputStreamByteBufferAdapter input(reinterpret_cast<const vmime::byte_t *>(bytes.constData()),
                                                           size_t(bytes.size()));
        transport->send(expeditor, recipients, input, size_t(bytes.size()), &upload);
        try {
            transport->disconnect();
        } catch (const vmime::exception &) {
            // The message is accepted; a failing QUIT changes nothing.
        }
        return Done{};
    } catch (const vmime::security::cert::certificateException &) {
        return fail(errc::CertificateRefused,
                    verifier->reason().isEmpty()
                        ? QStringLiteral("The certificate of the mail server %1 was refused.").arg(server)
                        : verifier->reason());
    } catch (const vmime::exceptions::authentication_error &e) {
        return fail(errc::LoginFailure,
                    QStringLiteral("The mail server %1 refused the user name or password.").arg(server));
    } catch (const vmime::exceptions::operation_timed_out &) {
        if (upload.allSent())
            return fail(errc::NetworkFailure,
                        QStringLiteral("The mail server %1 did not confirm the message in time. It may have been "
                                       "delivered all the same.")
                            .arg(server));
        if (progress.cancelled())
            return fail(errc::UserCancel, QStringLiteral("The operation was cancelled."));
        return fail(errc::NetworkFailure, QStringLiteral("The mail server %1 did not answer in time.").arg(server));
    } catch (const vmime::exceptions::command_error &e) {
        const QString response = QString::fromStdString(e.response()).trimmed();
        if (e.command() == "STARTTLS" || response.contains(QLatin1String("STARTTLS"), Qt::CaseInsensitive))
            return fail(errc::CertificateRefused,
                        QStringLiteral("The mail server %1 did not start TLS, which this profile requires.").arg(server));
        return fail(errc::SendFailure, QStringLiteral("The mail server %1 refused the message: %2").arg(server, response));
    } catch (const vmime::exceptions::tls_exception &e) {
        return fail(errc::CertificateRefused,
                    QStringLiteral("TLS with the mail server %1 failed: %2").arg(server, QString::fromUtf8(e.what())));
    } catch (const vmime::exceptions::connection_error &e) {
        return fail(errc::NetworkFailure,
                    QStringLiteral("The mail server %1 could not be reached: %2").arg(server, QString::fromUtf8(e.what())));
    } catch (const vmime::exceptions::socket_exception &e) {
        return fail(errc::NetworkFailure,
                    QStringLiteral("The connection to the mail server %1 failed: %2").arg(server, QString::fromUtf8(e.what())));
    } catch (const vmime::exception &e) {
        if (progress.cancelled())
            return fail(errc::UserCancel, QStringLiteral("The operation was cancelled."));
        return fail(errc::SendFailure,
                    QStringLiteral("Sending through %1 failed: %2").arg(server, QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        return fail(errc::SendFailure,
                    QStringLiteral("Sending through %1 failed: %2").arg(server, QString::fromUtf8(e.what())));
    }
}

} // namespace messaging
