#pragma once
// A tiny SMTP server on 127.0.0.1, port 0, for tests of the client's reactions to a
// connection that ends in the middle of a send. It serves connections one after
// another on a thread of its own and counts the messages it received in full (up to
// the final dot), whether or not it then said so.

#include <atomic>
#include <thread>

namespace testsupport {

class ScriptedSmtpServer
{
public:
    enum class Mode {
        Accept,        // a normal server
        DropBeforeDot, // closes the connection in the middle of the message data
        DropAfterDot,  // closes it after the final dot, before answering it
    };
    explicit ScriptedSmtpServer(Mode mode);
    ~ScriptedSmtpServer();
    ScriptedSmtpServer(const ScriptedSmtpServer &) = delete;
    ScriptedSmtpServer &operator=(const ScriptedSmtpServer &) = delete;

    unsigned short port() const { return m_port; }
    int connections() const { return m_connections; }
    int dataCommands() const { return m_dataCommands; }
    int messagesReceived() const { return m_messages; }

private:
    void run();
    void serve(int fd);

    Mode m_mode;
    int m_listenFd = -1;
    unsigned short m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0}, m_dataCommands{0}, m_messages{0};
    std::thread m_thread;
};

} // namespace testsupport
