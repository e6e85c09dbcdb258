/*
 * Runs a blocking IMAP conversation over QSslSocket to serve as the benchmarks' floor. open
 * connects with TLS using the CA certificates from caFile, reads the greeting, then logs in and
 * selects INBOX. command sends one tagged line and reads responses until its own tag. next reads
 * each logical response, pulling more bytes in through fill and skipping announced literals, while
 * m_buffer and m_pos track what has been consumed. rawImapList chains open and one UID FETCH, and
 * stamps the time before LOGOUT.
 */
#include "rawimapreader.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

// Every wait, for TLS or for more data, allows up to 60 s before the step fails.
constexpr int kWaitMs = 60000;

QByteArray quoted(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Backslashes are escaped first, so the backslashes added for quotes are not doubled; a"b
    // becomes "a\"b".
    bytes.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + bytes + '"';
}

} // namespace

bool RawImapSession::open(const QString &host, quint16 port, const QString &caFile, const QString &user,
                          const QString &password)
{
    QSslConfiguration config = m_socket.sslConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(caFile));
    m_socket.setSslConfiguration(config);
    m_socket.connectToHostEncrypted(host, port);
    if (!m_socket.waitForEncrypted(kWaitMs)) {
        m_error = m_socket.errorString();
        return false;
    }
    QByteArray greeting;
    if (!next(greeting)) {
        m_error = QStringLiteral("no greeting");
        return false;
    }
    return command("LOGIN " + quoted(user) + ' ' + quoted(password)) && command("SELECT INBOX");
}

bool RawImapSession::command(const QByteArray &text, qint64 *fetches)
{
    // Tags run a1, a2 and so on: LOGIN gets a1 and SELECT gets a2.
    const QByteArray tag = "a" + QByteArray::number(++m_tag);
    m_socket.write(tag + ' ' + text + "\r\n");
    QByteArray line;
    while (next(line)) {
        // Only the first line of each response is tested, so literal contents can never be counted
        // as FETCH responses.
        if (fetches && line.startsWith("* ") && line.contains(" FETCH "))
            ++*fetches;
        if (line.startsWith(tag + ' ')) {
            if (line.startsWith(tag + " OK"))
                return true;
            m_error = QString::fromUtf8(line);
            return false;
        }
    }
    m_error = QStringLiteral("connection lost");
    return false;
}

// Reads one logical response: a line, plus the literals it announces with {n}.
bool RawImapSession::next(QByteArray &firstLine)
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
        // A trailing {n} announces n raw bytes; "... {512}" gives 512, which are skipped before
        // the line that follows them is read, and that line may announce another literal.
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
        m_literalBytes += literal;
    }
}

bool RawImapSession::fill()
{
    // Once more than 1 MiB (1,048,576 bytes) has been consumed, the consumed bytes are dropped, so
    // a long FETCH answer does not keep the whole response in memory.
    if (m_pos > 1 << 20) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    // Waits only when the socket has nothing buffered; a timeout or a closed connection returns
    // false.
    if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(kWaitMs))
        return false;
    m_buffer += m_socket.readAll();
    return true;
}

RawImapResult rawImapList(const QString &host, quint16 port, const QString &caFile, const QString &user,
                          const QString &password, const QElapsedTimer &clock, const char *items)
{
    RawImapResult result;
    RawImapSession session;
    if (!session.open(host, port, caFile, user, password)
        || !session.command("UID FETCH 1:* (" + QByteArray(items) + ')', &result.responses)) {
        result.error = session.error();
        return result;
    }
    // The time is taken after the FETCH's tagged OK, so LOGOUT is not counted; its result is
    // ignored.
    result.listedNs = clock.nsecsElapsed();
    session.command("LOGOUT");
    result.ok = true;
    return result;
}
