/*
 * A loopback SMTP server on a thread of its own: run accepts connections one at a time, and serve
 * gives fixed replies until the client quits or the connection ends, with the mode choosing where
 * the DATA phase is cut. The three counters are atomics so a test can read them while the thread
 * runs; m_stop, set by the destructor, ends the poll loops after their next 50 ms wait.
 */
#include "scriptedsmtpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

namespace testsupport {

ScriptedSmtpServer::ScriptedSmtpServer(Mode mode) : m_mode(mode)
{
    std::signal(SIGPIPE, SIG_IGN);
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // On any setup failure no thread starts and port() stays 0.
    if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listenFd, 4) != 0
        || ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

ScriptedSmtpServer::~ScriptedSmtpServer()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

void ScriptedSmtpServer::run()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        // Waiting in poll rather than blocking in accept lets the loop see m_stop.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_connections;
        serve(fd);
        ::close(fd);
    }
}

void ScriptedSmtpServer::serve(int fd)
{
    std::string pending;
    auto send = [fd](const char *text) { (void)::send(fd, text, std::strlen(text), MSG_NOSIGNAL); };
    auto readLine = [&](std::string &line) {
        for (;;) {
            const auto end = pending.find('\n');
            if (end != std::string::npos) {
                line = pending.substr(0, end + 1);
                pending.erase(0, end + 1);
                return true;
            }
            pollfd p{fd, POLLIN, 0};
            int r;
            while ((r = ::poll(&p, 1, 50)) == 0)
                if (m_stop)
                    return false;
            char buffer[4096];
            // A poll error is treated like a closed connection.
            const ssize_t n = r < 0 ? -1 : ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            pending.append(buffer, size_t(n));
        }
    };
    send("220 fake.test ESMTP\r\n");
    std::string line;
    while (readLine(line)) {
        // Only the first four characters count, upper-cased, so "ehlo client" and "MAIL FROM:" are
        // both recognised.
        std::string verb = line.substr(0, 4);
        for (char &c : verb)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        if (verb == "EHLO" || verb == "HELO") {
            send("250 fake.test\r\n");
        } else if (verb == "MAIL" || verb == "RCPT" || verb == "RSET" || verb == "NOOP") {
            send("250 OK\r\n");
        } else if (verb == "QUIT") {
            send("221 bye\r\n");
            return;
        } else if (verb == "DATA") {
            ++m_dataCommands;
            send("354 go ahead\r\n");
            int lines = 0;
            bool dot = false;
            while (readLine(line)) {
                // The third data line ends the connection before the dot test, so a message whose
                // dot is its first or second data line is still received in full.
                if (m_mode == Mode::DropBeforeDot && ++lines == 3)
                    return;
                // Only a lone dot ends the data; a dot-stuffed line such as "..x" does not.
                if (line == ".\r\n" || line == ".\n") {
                    dot = true;
                    break;
                }
            }
            if (!dot)
                return;
            // Counted before the DropAfterDot return, so that mode counts a message the client
            // never gets an answer for.
            ++m_messages;
            if (m_mode == Mode::DropAfterDot)
                return;
            send("250 queued\r\n");
        } else {
            // An unknown verb gets 502 and the session goes on.
            send("502 not here\r\n");
        }
    }
}

} // namespace testsupport
