#pragma once
// The loopback mail servers of a benchmark: started from tools/mailservers (which needs
// root), with the messaging service's settings and data in this run's own folder, and
// stopped when the object goes. For the programs that define AUREVO_MAILSERVERS_DIR and
// see the tests' mail-server helpers.

#include "integration/mail/mailservers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

class BenchMailServers
{
public:
    BenchMailServers()
    {
        if (QProcess::execute(QStringLiteral("sh"), {scripts() + QStringLiteral("/start.sh"), envFile()}) != 0) {
            std::fprintf(stderr, "could not start the mail servers (tools/mailservers/start.sh needs root)\n");
            return;
        }
        m_started = true;
        qputenv("AUREVO_MAILSERVERS_ENV", QFile::encodeName(envFile()));
        qputenv("CINDERVALE_MESSAGING_CONFIG", QFile::encodeName(m_temp.filePath(QStringLiteral("profiles.ini"))));
        qputenv("CINDERVALE_MESSAGING_DATA", QFile::encodeName(m_temp.filePath(QStringLiteral("data"))));
    }
    ~BenchMailServers()
    {
        if (m_started)
            QProcess::execute(QStringLiteral("sh"), {scripts() + QStringLiteral("/stop.sh"), envFile()});
    }
    BenchMailServers(const BenchMailServers &) = delete;
    BenchMailServers &operator=(const BenchMailServers &) = delete;

    // Null when the servers could not be started or read.
    const mailtest::MailServers *servers() const { return m_started ? mailtest::MailServers::get() : nullptr; }
    // A path in this run's folder.
    QString filePath(const QString &name) const { return m_temp.filePath(name); }

private:
    static QString scripts() { return QStringLiteral(AUREVO_MAILSERVERS_DIR); }
    QString envFile() const { return m_temp.filePath(QStringLiteral("mailservers.env")); }

    QTemporaryDir m_temp;
    bool m_started = false;
};
