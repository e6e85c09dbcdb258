#include "platform/messaging/tlschain.h"

#include <QHostAddress>

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <memory>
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

} // namespace

bool isIpAddress(const QString &host)
{
    QHostAddress address;
    return address.setAddress(host);
}

Status verifyChain(const QList<QByteArray> &derChain, const QString &host, const QString &caFile)
{
    if (derChain.isEmpty())
        return refused(QStringLiteral("the server sent no certificate."));

    gnutls_x509_trust_list_t raw = nullptr;
    if (gnutls_x509_trust_list_init(&raw, 0) < 0)
        return refused(QStringLiteral("the trust store could not be opened."));
    TrustListPtr trust(raw);
    // A machine without a system store still trusts the profile's own CA file.
    gnutls_x509_trust_list_add_system_trust(trust.get(), 0, 0);
    if (!caFile.isEmpty()) {
        const QByteArray path = caFile.toLocal8Bit();
        if (gnutls_x509_trust_list_add_trust_file(trust.get(), path.constData(), nullptr,
                                                  GNUTLS_X509_FMT_PEM, 0, 0) <= 0)
            return refused(QStringLiteral("the CA file \"%1\" holds no readable certificate.").arg(caFile));
    }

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

    unsigned status = 0;
    const int rc = gnutls_x509_trust_list_verify_crt2(trust.get(), certs.data(), static_cast<unsigned>(certs.size()),
                                                      checks, 2, 0, &status, nullptr);
    if (rc < 0)
        return refused(QString::fromUtf8(gnutls_strerror(rc)));
    if (status != 0) {
        gnutls_datum_t text{};
        QString why = QStringLiteral("it could not be verified.");
        if (gnutls_certificate_verification_status_print(status, GNUTLS_CRT_X509, &text, 0) == 0) {
            why = QString::fromUtf8(reinterpret_cast<const char *>(text.data), static_cast<int>(text.size));
            gnutls_free(text.data);
        }
        return refused(why);
    }
    return Done{};
}

} // namespace messaging::tls
