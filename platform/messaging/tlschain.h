#pragma once
// Verification of a server's certificate chain with GnuTLS, for the connections whose
// TLS library checks nothing by itself (libetpan) and for VMime's SMTP sessions.

#include "platform/messaging/result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace messaging::tls {

// Checks a peer chain (DER, leaf first) against the system trust store plus the PEM
// anchors in caFile (optional), for the host name (or IP address) the user gave and
// the TLS server key purpose. Fails with errc::CertificateRefused and a readable reason.
Status verifyChain(const QList<QByteArray> &derChain, const QString &host, const QString &caFile);

// True when host is a literal IPv4 or IPv6 address (never sent as SNI).
bool isIpAddress(const QString &host);

} // namespace messaging::tls
