#pragma once
// The real servers started by tools/mailservers/start.sh, read from the file it wrote
// (AUREVO_MAILSERVERS_ENV, else the fixture's file in the build folder), and helpers shared by the tests that use them.

#include "platform/messaging/profiles.h"

#include <QString>

#include <ostream>

// Readable QString values in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace mailtest {

struct MailServers
{
    QString dir, host, ca, otherCa, usersFile, maildirRoot, dovecotConf, dovecotLog, seed, domain, envFile;
    quint16 imapPort = 0, imapsPort = 0, smtpPort = 0;

    // Empty when the servers are not running (the test is then skipped).
    static const MailServers *get();
    QString password(const QString &user) const;
    QString address(const QString &user) const { return user + QLatin1Char('@') + domain; }
    // A profile for the user; host is what the client connects to and checks.
    messaging::Profile profile(const QString &user, messaging::Security imap,
                               const QString &host = QStringLiteral("localhost")) const;
    // Seeds `count` messages (see seed.pl for their rules) when the user's inbox is empty.
    bool seedOnce(const QString &user, int count) const;
    QString dovecotLogText() const;
};

} // namespace mailtest

#define REQUIRE_MAIL_SERVERS(var)                                                                                      \
    const mailtest::MailServers *var = mailtest::MailServers::get();                                                  \
    if (!var)                                                                                                          \
        GTEST_SKIP() << "mail servers not running (no facts file from tools/mailservers/start.sh)";
