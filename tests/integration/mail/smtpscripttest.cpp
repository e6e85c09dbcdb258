// The SMTP sender against a scripted SMTP server on loopback that speaks implicit TLS
// with a certificate made for the test (openssl), so that the certificate's names and
// the server's pace are the test's to choose.
#include "platform/messaging/localstore.h"
#include "platform/messaging/smtpsender.h"
#include "platform/messaging/sqlite.h"
#include "platform/messaging/tlschain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <future>
#include <thread>

using namespace messaging;

namespace {

// A CA and a server certificate that names only DNS:localhost (no IP address entry).
struct TestCertificates
{
    // Holds the generated files, which go away when the static instance is destroyed at exit.
    QTemporaryDir dir;
    QString ca, cert, key;
    // True only if the extension file was written and all three openssl steps succeeded; each test
    // asserts it before using the files.
    bool ok = false;

    TestCertificates()
    {
        const QString d = dir.path();
        ca = d + QStringLiteral("/ca.crt");
        cert = d + QStringLiteral("/server.crt");
        key = d + QStringLiteral("/server.key");
        // Runs openssl in the folder, so the relative file names in the arguments land there.
        // Success needs a normal exit with code 0 within 30 seconds.
        auto run = [&](const QStringList &args) {
            QProcess p;
            p.setWorkingDirectory(d);
            p.start(QStringLiteral("openssl"), args);
            return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        };
        QFile ext(d + QStringLiteral("/server.ext"));
        ok = ext.open(QIODevice::WriteOnly)
            && ext.write("subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\n"
                         "keyUsage=critical,digitalSignature\nbasicConstraints=CA:FALSE\n") > 0;
        ext.close();
        // Three steps in order: a self-signed CA valid for two days, a key and request for
        // CN=localhost, and the CA signing that request with the extensions above. The && chain
        // stops at the first step that fails.
        ok = ok
            && run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2",
                    "-subj", "/CN=Aurevo SMTP test CA", "-keyout", "ca.key", "-out", "ca.crt", "-addext",
                    "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"})
            && run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj", "/CN=localhost",
                    "-keyout", "server.key", "-out", "server.csr"})
            && run({"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                    "-days", "2", "-extfile", "server.ext", "-out", "server.crt"});
    }
};

// Made once, on first use, and shared by every test and by the server threads. C++ initializes a
// function-local static only once, even across threads.
const TestCertificates &certificates()
{
    static const TestCertificates certs;
    return certs;
}

// Keeps the raw descriptors instead of QTcpSocket objects, so that each conversation can wrap its
// descriptor in its own QSslSocket.
class DescriptorServer : public QTcpServer
{
public:
    std::vector<qintptr> pending;

protected:
    void incomingConnection(qintptr descriptor) override { pending.push_back(descriptor); }
};

// One SMTP conversation per connection, over TLS from the first byte. Runs on its own
// thread with blocking waits. Accepts every command; the DATA it received is kept.
class ScriptedSmtp
{
public:
    // Starts the server thread and blocks until it has bound a port. The thread uses its reference
    // to the local promise only for set_value, which happens before get() returns.
    explicit ScriptedSmtp(Security security = Security::Tls, int answerAfterDotMs = 0)
        : m_security(security), m_answerAfterDotMs(answerAfterDotMs)
    {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, &port] { serve(port); });
        m_port = ready.get();
    }
    // Stopping is cooperative. The accept loop checks m_stop every 100 ms and readLine checks it
    // between waits, so join can block until the current wait ends.
    ~ScriptedSmtp()
    {
        m_stop = true;
        m_thread.join();
    }
    quint16 port() const { return m_port; }
    // Completed TLS handshakes summed over all connections; atomic because the server thread
    // writes it.
    int handshakes() const { return m_handshakes; }
    // A copy of the last DATA body, taken under the lock; each new DATA replaces it.
    QByteArray data() const
    {
        std::lock_guard lock(m_mutex);
        return m_data;
    }

private:
    void serve(std::promise<quint16> &port)
    {
        DescriptorServer server;
        // Port 0 lets the system choose a free port, which is read back and handed to the
        // constructor.
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        // Connections are served one at a time, in arrival order, on this thread.
        while (!m_stop) {
            server.waitForNewConnection(100);
            while (!server.pending.empty()) {
                const qintptr d = server.pending.front();
                server.pending.erase(server.pending.begin());
                converse(d);
            }
        }
    }

    // Waits in periods of up to 20 seconds for a whole line. It returns false on a timeout, a
    // close or a stop, and that ends the conversation.
    bool readLine(QSslSocket &s, QByteArray &line)
    {
        while (!s.canReadLine()) {
            if (m_stop || !s.waitForReadyRead(20000))
                return false;
        }
        line = s.readLine();
        return true;
    }

    void converse(qintptr descriptor)
    {
        QSslSocket s;
        s.setSocketDescriptor(descriptor);
        // Certificate and key are read from disk again for each connection.
        QFile cert(certificates().cert), key(certificates().key);
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        s.setLocalCertificate(QSslCertificate(cert.readAll()));
        s.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        // The client is not asked for a certificate; only the client checks the server's.
        s.setPeerVerifyMode(QSslSocket::VerifyNone);
        auto encrypt = [&] {
            s.startServerEncryption();
            if (!s.waitForEncrypted(10000))
                return false;
            ++m_handshakes;
            return true;
        };
        // Implicit TLS encrypts before the greeting. With STARTTLS the greeting and the first EHLO
        // go out in plain text.
        if (m_security == Security::Tls && !encrypt())
            return;
        auto say = [&](const char *text) {
            s.write(text);
            s.flush();
            s.waitForBytesWritten(10000);
        };
        say("220 localhost ESMTP scripted\r\n");
        QByteArray line;
        while (readLine(s, line)) {
            // Only the first four characters are compared, upper-cased, so command arguments and
            // case do not matter.
            const QByteArray verb = line.left(4).toUpper();
            if (verb == "EHLO" || verb == "HELO") {
                // STARTTLS is offered only before encryption; once encrypted, EHLO advertises
                // 8BITMIME instead.
                say(m_security == Security::StartTls && !s.isEncrypted() ? "250-localhost\r\n250 STARTTLS\r\n"
                                                                         : "250-localhost\r\n250 8BITMIME\r\n");
            } else if (line.toUpper().startsWith("STARTTLS")) {
                say("220 go ahead\r\n");
                if (!encrypt())
                    break;
            } else if (verb == "DATA") {
                say("354 go ahead\r\n");
                QByteArray body;
                // Reads up to the lone dot line, which is not kept, and undoes dot-stuffing: a
                // body line sent as ".." is stored as ".".
                while (readLine(s, line) && line != ".\r\n")
                    body += line.startsWith("..") ? line.mid(1) : line;
                {
                    std::lock_guard lock(m_mutex);
                    m_data = body;
                }
                // A server that takes its time to deliver before it answers the dot.
                if (m_answerAfterDotMs)
                    std::this_thread::sleep_for(std::chrono::milliseconds(m_answerAfterDotMs));
                say("250 accepted\r\n");
            } else if (verb == "QUIT") {
                say("221 bye\r\n");
                break;
            } else {
                // Any other command, such as MAIL or RCPT, is accepted with 250.
                say("250 ok\r\n");
            }
        }
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(2000);
    }

    Security m_security = Security::Tls;
    int m_answerAfterDotMs = 0;
    std::thread m_thread;
    quint16 m_port = 0;
    // Written by the destructor's thread and read by the server thread, hence atomic.
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_handshakes{0};
    mutable std::mutex m_mutex;
    QByteArray m_data;
};

// A minimal message from Alice to one To recipient; the tests change its recipients, text or
// attachments as they need.
OutgoingMessage smallMessage()
{
    OutgoingMessage message;
    message.from = Mailbox{QStringLiteral("Alice"), QStringLiteral("alice@aurevo.test")};
    message.recipients = {Recipient{RecipientType::To, QString(), QStringLiteral("bob@aurevo.test")}};
    message.subject = QStringLiteral("scripted");
    message.text = QStringLiteral("hello");
    return message;
}

// A Local profile that also has an SMTP endpoint, with the test CA as its CA file.
Profile smtpProfile(const QString &host, quint16 port, Security security = Security::Tls)
{
    Profile profile;
    profile.name = QStringLiteral("scripted");
    profile.kind = Profile::Kind::Local;
    profile.address = QStringLiteral("alice@aurevo.test");
    profile.smtp = ServerEndpoint{host, port, security};
    profile.caFile = certificates().ca;
    return profile;
}

} // namespace

// The certificate is checked against the host the profile names, not against a name
// looked up from the address: "127.0.0.1" is not "localhost".
TEST(SmtpScript, CertificateIsCheckedAgainstTheConfiguredHost)
{
    ASSERT_TRUE(certificates().ok) << "openssl could not make the test certificates";
    NoProgress quiet;
    for (const Security security : {Security::Tls, Security::StartTls}) {
        SCOPED_TRACE(security == Security::Tls ? "implicit TLS" : "STARTTLS");
        // A fresh server for each mode; each smtpSend opens its own connection.
        ScriptedSmtp server(security);

        Status byName = smtpSend(smtpProfile(QStringLiteral("localhost"), server.port(), security), QString(),
                                 smallMessage(), quiet);
        EXPECT_TRUE(byName.ok()) << byName.error().text.toStdString();
        EXPECT_TRUE(server.data().contains("Subject: scripted"));

        // Same server and port with only the host in the profile changed, so the refusal can come
        // only from the name check.
        Status byAddress = smtpSend(smtpProfile(QStringLiteral("127.0.0.1"), server.port(), security), QString(),
                                    smallMessage(), quiet);
        ASSERT_FALSE(byAddress.ok());
        EXPECT_EQ(byAddress.error().number, errc::CertificateRefused) << byAddress.error().text.toStdString();
    }
}

// A local profile with an SMTP server keeps and sends one message: the copy delivered
// to a local profile and the one the server receives are the same bytes (headers
// naming every recipient, one Message-ID).
TEST(SmtpScript, LocalCopyAndSentMessageAreTheSameBytes)
{
    ASSERT_TRUE(certificates().ok);
    ScriptedSmtp server;
    QTemporaryDir data;
    // Puts the databases of all local profiles in the temporary folder, so bob's database path
    // below points there.
    qputenv("CINDERVALE_MESSAGING_DATA", data.filePath(QStringLiteral("data")).toUtf8());
    Profile alice = smtpProfile(QStringLiteral("localhost"), server.port());
    alice.name = QStringLiteral("Alice");
    Profile bob;
    bob.name = QStringLiteral("Bob");
    bob.address = QStringLiteral("bob@localhost");

    // Alice is the sending profile and bob is one of the known local profiles, so bob@localhost
    // gets a local copy.
    LocalEngine engine(alice, {alice, bob});
    NoProgress quiet;
    ASSERT_TRUE(engine.open(QString(), quiet).ok());
    OutgoingMessage message = smallMessage();
    message.recipients = {Recipient{RecipientType::To, QStringLiteral("Bob"), QStringLiteral("bob@localhost")},
                          Recipient{RecipientType::To, QStringLiteral("Carol"), QStringLiteral("carol@example.org")},
                          Recipient{RecipientType::Cc, QString(), QStringLiteral("dan@example.org")}};
    // The line holding only a dot tests dot-stuffing: once the server undoes it, the data must
    // still equal the local copy.
    message.text = QStringLiteral("one message\n.\nfor everyone\n");
    Status sent = engine.send(message, quiet);
    ASSERT_TRUE(sent.ok()) << sent.error().text.toStdString();
    // Closed before bob's database is read directly.
    engine.close();

    sql::Database bobs;
    ASSERT_TRUE(bobs.open(LocalEngine::databasePath(bob)));
    // Only the first row is read.
    auto row = bobs.prepare("SELECT raw FROM messages");
    ASSERT_TRUE(row.step());
    const QByteArray local = row.blob(0);
    // VMime ends DATA with CRLF "." CRLF after the message's own last line end.
    EXPECT_TRUE(server.data() == local || server.data() == local + "\r\n");
    EXPECT_TRUE(local.contains("bob@localhost") && local.contains("carol@example.org") && local.contains("dan@example.org"));
    qunsetenv("CINDERVALE_MESSAGING_DATA");
}

namespace {

// Records what the sender reports; cancels (as the worker's watchdog or the user would)
// once a given number of bytes has been reported.
class RecordingProgress : public Progress
{
public:
    // The default of -1 means it never cancels.
    explicit RecordingProgress(qint64 cancelAt = -1) : m_cancelAt(cancelAt) {}
    bool cancelled() const override { return m_cancelled; }
    // Appends under the mutex. Once a count reaches m_cancelAt, cancelled() stays true from then
    // on.
    void report(const QString &, qint64 count) override
    {
        std::lock_guard lock(m_mutex);
        counts.append(count);
        if (m_cancelAt >= 0 && count >= m_cancelAt)
            m_cancelled = true;
    }
    // Every reported count, in order, read by the test after smtpSend returns.
    QList<qint64> counts;

private:
    qint64 m_cancelAt;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
};

} // namespace

// An upload reports the bytes sent so far while it runs, so the worker sees progress
// on a slow link; a cancel that comes once the whole message is out does not turn a
// delivered message into a failure.
TEST(SmtpScript, UploadReportsBytesSoFarAndACancelAfterTheDotChangesNothing)
{
    ASSERT_TRUE(certificates().ok);
    OutgoingMessage message = smallMessage();
    // A 600 KiB attachment. In base64 that is about 800 KiB of DATA, the figure the second part's
    // cancel threshold is set against.
    message.attachments = {OutgoingAttachment{.name = QStringLiteral("big.bin"), .content = QByteArray(600 * 1024, 'q')}};
    {
        ScriptedSmtp server;
        RecordingProgress progress;
        Status sent = smtpSend(smtpProfile(QStringLiteral("localhost"), server.port()), QString(), message, progress);
        ASSERT_TRUE(sent.ok()) << sent.error().text.toStdString();
        // The total is the DATA body the server kept; counts strictly between zero and the total
        // are the reports made during the upload.
        const qint64 total = server.data().size();
        QList<qint64> between;
        for (qint64 c : progress.counts)
            if (c > 0 && c < total)
                between.append(c);
        // At least three reports during the upload, and they must never go down.
        EXPECT_GE(between.size(), 3) << "bytes reported while DATA runs";
        EXPECT_TRUE(std::is_sorted(between.begin(), between.end()));
    }
    {
        // The server waits 1.5 seconds after the dot before it answers. The cancel, at 800 KiB,
        // comes near the end of the base64 upload or later, while the reply is still pending.
        ScriptedSmtp slowToAnswer(Security::Tls, 1500);
        RecordingProgress cancelsAtTheEnd(800 * 1024);
        Status sent = smtpSend(smtpProfile(QStringLiteral("localhost"), slowToAnswer.port()), QString(), message,
                               cancelsAtTheEnd);
        EXPECT_TRUE(sent.ok()) << sent.error().text.toStdString();
        // The server did receive the body, so a successful status matches a delivered message.
        EXPECT_FALSE(slowToAnswer.data().isEmpty());
    }
}

// Refusals say what the user can do about them, name both hosts, and end cleanly.
TEST(SmtpScript, CertificateRefusalsSayWhatIsWrong)
{
    ASSERT_TRUE(certificates().ok);
    QFile pem(certificates().cert);
    ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
    // A chain of one certificate, the server's in DER form, without the CA.
    const QList<QByteArray> chain{QSslCertificate(pem.readAll()).toDer()};

    // verifyChain is called directly, so each refusal's wording is checked without a connection.
    Status wrongHost = tls::verifyChain(chain, QStringLiteral("127.0.0.1"), certificates().ca);
    ASSERT_FALSE(wrongHost.ok());
    EXPECT_EQ(wrongHost.error().text,
              "The server's certificate was refused: it is made out for \"localhost\", not for \"127.0.0.1\", the "
              "server named in the profile.");

    // With no CA file the test CA is unknown, so the issuer check fails.
    Status unknownIssuer = tls::verifyChain(chain, QStringLiteral("localhost"), QString());
    ASSERT_FALSE(unknownIssuer.ok());
    EXPECT_EQ(unknownIssuer.error().text,
              "The server's certificate was refused: its issuer is unknown. If the server uses a private certificate "
              "authority, give that authority's CA file in the profile.");
    // The same chain with the right host and CA passes, so each refusal above comes only from the
    // name or only from the missing CA.
    EXPECT_TRUE(tls::verifyChain(chain, QStringLiteral("localhost"), certificates().ca).ok());
}
