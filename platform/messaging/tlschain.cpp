#include "platform/messaging/tlschain.h"

#include "platform/messaging/textcheck.h"

#include <QHostAddress>
#include <QStringList>
#include <QtEndian>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <memory>
#include <mutex>
#include <vector>

namespace messaging::tls {

namespace {

struct TrustListFree
{
    void operator()(gnutls_x509_trust_list_st *list) const { gnutls_x509_trust_list_deinit(list, 1); }
};
using TrustListPtr = std::unique_ptr<gnutls_x509_trust_list_st, TrustListFree>;

struct CertFree
{
    void operator()(gnutls_x509_crt_int *crt) const { gnutls_x509_crt_deinit(crt); }
};
using CertPtr = std::unique_ptr<gnutls_x509_crt_int, CertFree>;

EngineError refused(const QString &why)
{
    return fail(errc::CertificateRefused,
                QStringLiteral("The server's certificate was refused: %1").arg(why));
}

// The host names and addresses a certificate is made out for: its subject alternative
// names, else its common name.
QStringList namesIn(gnutls_x509_crt_t crt)
{
    QStringList names;
    for (unsigned i = 0;; ++i) {
        char buffer[256];
        size_t size = sizeof buffer;
        const int type = gnutls_x509_crt_get_subject_alt_name(crt, i, buffer, &size, nullptr);
        if (type == GNUTLS_E_REQUESTED_DATA_NOT_AVAILABLE)
            break;
        if (type == GNUTLS_SAN_DNSNAME) {
            names << QString::fromUtf8(buffer, qsizetype(size));
        } else if (type == GNUTLS_SAN_IPADDRESS && (size == 4 || size == 16)) {
            QHostAddress address;
            if (size == 4)
                address.setAddress(qFromBigEndian<quint32>(buffer));
            else
                address.setAddress(reinterpret_cast<const quint8 *>(buffer));
            names << address.toString();
        } else if (type < 0 && type != GNUTLS_E_SHORT_MEMORY_BUFFER) {
            break;
        }
        if (i > 64)
            break;
    }
    if (names.isEmpty()) {
        char buffer[256];
        size_t size = sizeof buffer;
        if (gnutls_x509_crt_get_dn_by_oid(crt, GNUTLS_OID_X520_COMMON_NAME, 0, 0, buffer, &size) == 0)
            names << QString::fromUtf8(buffer, qsizetype(size));
    }
    // Text from the peer: no controls into a message box.
    for (QString &n : names)
        n = QLatin1Char('"') + stripControls(n).left(255) + QLatin1Char('"');
    return names;
}

} // namespace

bool isIpAddress(const QString &host)
{
    QHostAddress address;
    return address.setAddress(host);
}

namespace {

// Reading the system store parses well over a hundred certificates, several
// milliseconds each time: it is read once per process and shared. GnuTLS does not
// promise that verifying against one list from two threads at once is safe.
struct SystemTrust
{
    std::mutex lock;
    TrustListPtr list;
};

SystemTrust &systemTrust()
{
    static SystemTrust *shared = [] {
        auto *s = new SystemTrust; // lives as long as the process
        gnutls_x509_trust_list_t raw = nullptr;
        if (gnutls_x509_trust_list_init(&raw, 0) >= 0) {
            s->list.reset(raw);
            gnutls_x509_trust_list_add_system_trust(raw, 0, 0);
        }
        return s;
    }();
    return *shared;
}

struct Verdict
{
    int rc = 0;
    unsigned status = 0;
};

Verdict verifyWith(gnutls_x509_trust_list_t trust, std::vector<gnutls_x509_crt_t> &certs, gnutls_typed_vdata_st *checks)
{
    Verdict v;
    v.rc = gnutls_x509_trust_list_verify_crt2(trust, certs.data(), static_cast<unsigned>(certs.size()), checks, 2, 0,
                                              &v.status, nullptr);
    return v;
}

} // namespace

Status verifyChain(const QList<QByteArray> &derChain, const QString &host, const QString &caFile)
{
    if (derChain.isEmpty())
        return refused(QStringLiteral("the server sent no certificate."));

    std::vector<CertPtr> owned;
    std::vector<gnutls_x509_crt_t> certs;
    for (const QByteArray &der : derChain) {
        gnutls_x509_crt_t crt = nullptr;
        if (gnutls_x509_crt_init(&crt) < 0)
            return refused(QStringLiteral("out of memory."));
        owned.emplace_back(crt);
        gnutls_datum_t datum{reinterpret_cast<unsigned char *>(const_cast<char *>(der.constData())),
                             static_cast<unsigned>(der.size())};
        if (gnutls_x509_crt_import(crt, &datum, GNUTLS_X509_FMT_DER) < 0)
            return refused(QStringLiteral("the server sent a malformed certificate."));
        certs.push_back(crt);
    }

    // GnuTLS matches an IP address in the name against the certificate's IP entries.
    const QByteArray hostName = host.toUtf8();
    gnutls_typed_vdata_st checks[2] = {};
    checks[0].type = GNUTLS_DT_DNS_HOSTNAME;
    checks[0].data = reinterpret_cast<unsigned char *>(const_cast<char *>(hostName.constData()));
    checks[1].type = GNUTLS_DT_KEY_PURPOSE_OID;
    checks[1].data = reinterpret_cast<unsigned char *>(const_cast<char *>(GNUTLS_KP_TLS_WWW_SERVER));

    // The profile's own CA file first: a private authority is answered without the
    // system store. A chain it does not know goes on to the system store, so a chain
    // is trusted when either one vouches for it, as with one list holding both.
    Verdict verdict;
    bool decided = false;
    if (!caFile.isEmpty()) {
        gnutls_x509_trust_list_t raw = nullptr;
        if (gnutls_x509_trust_list_init(&raw, 0) < 0)
            return refused(QStringLiteral("the trust store could not be opened."));
        TrustListPtr own(raw);
        const QByteArray path = caFile.toLocal8Bit();
        if (gnutls_x509_trust_list_add_trust_file(own.get(), path.constData(), nullptr, GNUTLS_X509_FMT_PEM, 0, 0) <= 0)
            return refused(QStringLiteral("the CA file \"%1\" holds no readable certificate.").arg(caFile));
        verdict = verifyWith(own.get(), certs, checks);
        decided = verdict.rc < 0 || !(verdict.status & GNUTLS_CERT_SIGNER_NOT_FOUND);
    }
    if (!decided) {
        SystemTrust &system = systemTrust();
        const std::lock_guard hold(system.lock);
        if (system.list)
            verdict = verifyWith(system.list.get(), certs, checks);
        else if (caFile.isEmpty())
            return refused(QStringLiteral("the trust store could not be opened."));
    }

    if (verdict.rc < 0)
        return refused(QString::fromUtf8(gnutls_strerror(verdict.rc)));
    const unsigned status = verdict.status;
    if (status != 0) {
        // The two refusals a user can act on are said in full; the rest in GnuTLS's words.
        QStringList why;
        unsigned rest = status & ~unsigned(GNUTLS_CERT_INVALID);
        if (status & GNUTLS_CERT_SIGNER_NOT_FOUND) {
            why << QStringLiteral("its issuer is unknown. If the server uses a private certificate authority, "
                                  "give that authority's CA file in the profile.");
            rest &= ~unsigned(GNUTLS_CERT_SIGNER_NOT_FOUND);
        }
        if (status & GNUTLS_CERT_UNEXPECTED_OWNER) {
            const QStringList names = namesIn(certs.front());
            why << QStringLiteral("it is made out for %1, not for \"%2\", the server named in the profile.")
                       .arg(names.isEmpty() ? QStringLiteral("no host name") : names.join(QStringLiteral(", ")), host);
            rest &= ~unsigned(GNUTLS_CERT_UNEXPECTED_OWNER);
        }
        if (rest != 0 || why.isEmpty()) {
            gnutls_datum_t text{};
            QString printed = QStringLiteral("it could not be verified.");
            if (gnutls_certificate_verification_status_print(rest != 0 ? rest : status, GNUTLS_CRT_X509, &text, 0) == 0) {
                printed = QString::fromUtf8(reinterpret_cast<const char *>(text.data), static_cast<int>(text.size)).trimmed();
                gnutls_free(text.data);
            }
            why << printed;
        }
        return refused(why.join(u' '));
    }
    return Done{};
}

} // namespace messaging::tls
