#include "rawimapreader.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

constexpr int kWaitMs = 60000;

// Reads one logical response: a line, plus the literals it announces with {n}.
class ResponseReader
{
public:
    explicit ResponseReader(QSslSocket &socket) : m_socket(socket) {}

    bool next(QByteArray &firstLine)
    {
        firstLine.clear();
        bool first = true;
        for (;;) {
            qsizetype end;
            while ((end = m_buffer.indexOf("\r\n", m_pos)) < 0)
                if (!fill())
                    return false;
            const QByteArray line = m_buffer.mid(m_pos, end - m_pos);
            m_pos = end + 2;
            if (first)
                firstLine = line;
            first = false;
            qint64 literal = -1;
            if (line.endsWith('}')) {
                const qsizetype open = line.lastIndexOf('{');
                if (open >= 0)
                    literal = line.mid(open + 1, line.size() - open - 2).toLongLong();
            }
            if (literal < 0)
                return true;
            while (m_buffer.size() - m_pos < literal)
                if (!fill())
                    return false;
            m_pos += literal;
        }
    }

private:
    bool fill()
    {
        if (m_pos > 1 << 20) {
            m_buffer.remove(0, m_pos);
            m_pos = 0;
        }
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(kWaitMs))
            return false;
        m_buffer += m_socket.readAll();
        return true;
    }

    QSslSocket &m_socket;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

bool command(QSslSocket &socket, ResponseReader &reader, const QByteArray &tag, const QByteArray &text,
             qint64 *fetches, QString &error)
{
    socket.write(tag + ' ' + text + "\r\n");
    QByteArray line;
    while (reader.next(line)) {
        if (fetches && line.startsWith("* ") && line.contains(" FETCH "))
            ++*fetches;
        if (line.startsWith(tag + ' ')) {
            if (line.startsWith(tag + " OK"))
                return true;
            error = QString::fromUtf8(line);
            return false;
        }
    }
    error = QStringLiteral("connection lost");
    return false;
}

QByteArray quoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + bytes + '"';
}

} // namespace

RawImapResult rawImapList(const QString &host, quint16 port, const QString &caFile, const QString &user,
                          const QString &password, const QElapsedTimer &clock, const char *items)
{
    RawImapResult result;
    QSslSocket socket;
    QSslConfiguration config = socket.sslConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(caFile));
    socket.setSslConfiguration(config);
    socket.connectToHostEncrypted(host, port);
    if (!socket.waitForEncrypted(kWaitMs)) {
        result.error = socket.errorString();
        return result;
    }
    ResponseReader reader(socket);
    QByteArray greeting;
    if (!reader.next(greeting)) {
        result.error = QStringLiteral("no greeting");
        return result;
    }
    if (!command(socket, reader, "a1", "LOGIN " + quoted(user) + ' ' + quoted(password), nullptr, result.error)
        || !command(socket, reader, "a2", "SELECT INBOX", nullptr, result.error)
        || !command(socket, reader, "a3", "UID FETCH 1:* (" + QByteArray(items) + ')',
                    &result.responses, result.error))
        return result;
    result.listedNs = clock.nsecsElapsed();
    command(socket, reader, "a4", "LOGOUT", nullptr, result.error);
    result.ok = true;
    return result;
}
