#pragma once
// A scripted IMAP server on 127.0.0.1, port 0, for tests of the client's reactions to a
// misbehaving server. It serves connections one after another on a thread of its own
// (the client under test blocks in libetpan), following a script:
//   "S: text"    send text + CRLF; "$tag" is the tag of the client's last command.
//                Consecutive S lines go out in one write, as one packet would.
//   "C: WORD"    read one client line and expect its command (after the tag) to start
//                with WORD (case-insensitive); a mismatch is recorded, not fatal.
//   "R: n ms"    from here on, send in pieces of n bytes with ms between them (a slow
//                but steady link); "R: 0 0" sends at once again.
//   "X"          close the connection; steps after it are the next connection's.
//   "K"          the server dies: the connection and the listening socket close.
// Everything the client sent is kept, so a test can check what never went out.

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <thread>

namespace testsupport {

class ScriptedImapServer
{
public:
    explicit ScriptedImapServer(QStringList script);
    ~ScriptedImapServer();
    ScriptedImapServer(const ScriptedImapServer &) = delete;
    ScriptedImapServer &operator=(const ScriptedImapServer &) = delete;

    quint16 port() const { return m_port; }
    // Waits until the script has run (or the client went away), up to timeoutMs.
    bool waitFinished(int timeoutMs);
    QByteArray received() const;
    QStringList mismatches() const;

private:
    void run();
    int acceptNext();
    bool readLine(int fd, QByteArray &line);

    QStringList m_script;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    QByteArray m_received;
    QByteArray m_pending; // bytes read past the current line
    QStringList m_mismatches;
    std::thread m_thread;
};

} // namespace testsupport
