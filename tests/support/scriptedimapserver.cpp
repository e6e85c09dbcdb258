/*
 * Plays a script to one client at a time from its own thread. The constructor listens on the
 * loopback address at a port the system picks and starts run, which accepts a connection and walks
 * the script: S lines are queued and sent when any other step comes, and C steps are checked
 * against lines from readLine. m_received and m_mismatches are written by that thread and read by
 * the test under m_mutex; the atomics m_finished and m_stop let the test wait for the end and let
 * the destructor break the 50 ms poll loops.
 */
#include "scriptedimapserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

namespace testsupport {

namespace {
// Limit on each wait for a connection or for client data: 400 polls of 50 ms.
constexpr int kStepTimeoutMs = 20000;
}

ScriptedImapServer::ScriptedImapServer(QStringList script) : m_script(std::move(script))
{
    // A write to a peer that has closed would otherwise raise SIGPIPE and end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 4) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        // A setup failure is reported as a mismatch and marks the run finished, so waitFinished
        // returns at once and port() stays 0.
        m_mismatches << QStringLiteral("could not listen on 127.0.0.1");
        m_finished = true;
        return;
    }
    m_port = ntohs(address.sin_port);
    // Listening before the thread starts: the client can connect at once.
    m_thread = std::thread([this] { run(); });
}

ScriptedImapServer::~ScriptedImapServer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

bool ScriptedImapServer::waitFinished(int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The state is read again after the deadline, so a run that ends just at the limit still
    // counts as finished.
    while (!m_finished && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m_finished;
}

QByteArray ScriptedImapServer::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

QStringList ScriptedImapServer::mismatches() const
{
    std::lock_guard lock(m_mutex);
    return m_mismatches;
}

bool ScriptedImapServer::readLine(int fd, QByteArray &line)
{
    for (;;) {
        // A line is returned with its line ending; bytes after it stay in m_pending for the next
        // call.
        const int end = m_pending.indexOf('\n');
        if (end >= 0) {
            line = m_pending.left(end + 1);
            m_pending.remove(0, end + 1);
            return true;
        }
        pollfd p{fd, POLLIN, 0};
        int waited = 0;
        // The wait count restarts after every recv, so the limit applies to each silence, not to
        // the whole line.
        while (::poll(&p, 1, 50) == 0) {
            waited += 50;
            if (m_stop || waited >= kStepTimeoutMs)
                return false;
        }
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        {
            std::lock_guard lock(m_mutex);
            // Bytes are logged as they arrive, even ones that never make a whole line.
            m_received.append(buffer, n);
        }
        m_pending.append(buffer, n);
    }
}

int ScriptedImapServer::acceptNext()
{
    pollfd p{m_listenFd, POLLIN, 0};
    int waited = 0;
    while (::poll(&p, 1, 50) == 0) {
        waited += 50;
        if (m_stop || waited >= kStepTimeoutMs)
            return -1;
    }
    return ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
}

void ScriptedImapServer::run()
{
    int fd = acceptNext();
    if (fd < 0) {
        m_finished = true;
        return;
    }
    // Until the client sends a command, "$tag" becomes "*".
    QByteArray tag = "*";
    QByteArray outgoing;
    int chunk = 0, pauseMs = 0; // "R:" trickles what follows
    auto flush = [&] {
        qsizetype at = 0;
        while (at < outgoing.size() && !m_stop) {
            // With chunk 0 the rest goes in one send; after "R: 10 20", 25 queued bytes go out as
            // 10, 10 and 5 bytes with a 20 ms pause after each of the first two.
            const qsizetype n = chunk > 0 ? std::min<qsizetype>(chunk, outgoing.size() - at) : outgoing.size() - at;
            if (::send(fd, outgoing.constData() + at, static_cast<size_t>(n), MSG_NOSIGNAL) < 0)
                break;
            at += n;
            if (chunk > 0 && at < outgoing.size())
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        // Text left unsent after a failed send is dropped, not retried.
        outgoing.clear();
    };
    for (qsizetype i = 0; i < m_script.size(); ++i) {
        const QString &step = m_script.at(i);
        if (step.startsWith(QLatin1String("S: "))) {
            QByteArray text = step.mid(3).toUtf8();
            // After the client sent "a1 LOGIN alice pw", "S: $tag OK done" goes out as "a1 OK
            // done".
            text.replace("$tag", tag);
            outgoing += text + "\r\n";
            continue;
        }
        // Every non-S step first sends what was queued, so replies go out before the server reads,
        // pauses or closes.
        flush();
        if (step.startsWith(QLatin1String("R: "))) {
            const QStringList rate = step.mid(3).split(QLatin1Char(' '));
            chunk = rate.value(0).toInt();
            pauseMs = rate.value(1).toInt();
            continue;
        }
        if (step == QLatin1String("K")) {
            // The server dies: a reconnect is refused rather than left waiting.
            ::close(fd);
            fd = -1;
            ::close(m_listenFd);
            m_listenFd = -1;
            break;
        }
        if (step == QLatin1String("X")) {
            ::close(fd);
            fd = -1;
            m_pending.clear();
            // With X as the last step the loop ends with fd -1, so run finishes without the final
            // drain.
            if (i + 1 == m_script.size())
                break;
            // More script: it is the next connection's.
            fd = acceptNext();
            if (fd < 0) {
                std::lock_guard lock(m_mutex);
                m_mismatches << QStringLiteral("the client did not connect again before: ") + m_script.at(i + 1);
                break;
            }
            tag = "*";
            continue;
        }
        if (step.startsWith(QLatin1String("C: "))) {
            QByteArray line;
            if (!readLine(fd, line)) {
                std::lock_guard lock(m_mutex);
                m_mismatches << QStringLiteral("client went away before: ") + step;
                break;
            }
            const QByteArray trimmed = line.trimmed();
            const int space = trimmed.indexOf(' ');
            // A line without a blank is all tag with an empty command, which matches only an empty
            // C word.
            tag = space < 0 ? trimmed : trimmed.left(space);
            const QByteArray command = space < 0 ? QByteArray() : trimmed.mid(space + 1);
            // Prefix match without regard to case: "C: LOG" accepts "a1 login alice pw".
            if (!command.toUpper().startsWith(step.mid(3).toUtf8().toUpper())) {
                std::lock_guard lock(m_mutex);
                m_mismatches << QStringLiteral("expected %1, got %2").arg(step, QString::fromLatin1(trimmed.left(80)));
            }
        }
    }
    if (fd < 0) {
        m_finished = true;
        return;
    }
    flush();
    // Let the client read what was sent before the connection ends.
    ::shutdown(fd, SHUT_WR);
    pollfd q{fd, POLLIN, 0};
    char sink[4096];
    // Once the write side is shut, up to 40 waits of 50 ms, about two seconds, keep logging what
    // the client still sends until it closes.
    for (int i = 0; i < 40 && !m_stop && ::poll(&q, 1, 50) >= 0; ++i) {
        if (q.revents & POLLIN) {
            const ssize_t n = ::recv(fd, sink, sizeof sink, 0);
            if (n <= 0)
                break;
            std::lock_guard lock(m_mutex);
            m_received.append(sink, n);
        }
    }
    ::close(fd);
    m_finished = true;
}

} // namespace testsupport
