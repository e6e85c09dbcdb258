// Opening the multi-pane window with six local pages until all six have loaded:
// time (probe start of the window to the sixth page loaded) and memory (the sum of
// PSS over the probe and every process under it, the web engine's helpers included),
// against a bare QTabWidget with six QWebEngineViews loading the same pages. Runs
// alternate suite and baseline; medians with their spread and the ratios are printed.
// Usage: bench_multipane [runs]  (default 9)

#include "bench/benchchild.h"
#include "bench/benchstats.h"
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using benchstats::printComparison;

// A page of some weight, the same for every address, titled by its path.
QByteArray page(const QByteArray &path)
{
    QByteArray html = "<!DOCTYPE html><html><head><title>" + path + "</title></head><body><h1>" + path + "</h1>";
    for (int i = 0; i < 150; ++i)
        html += "<p>Paragraph " + QByteArray::number(i) + " of a local page, with <a href=\"#p\">a link</a>.</p>";
    return html + "</body></html>";
}

// A loopback HTTP server that answers every GET with page(path).
class PageServer : public QTcpServer
{
public:
    PageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    const QByteArray request = s->peek(8192);
                    if (!request.contains("\r\n\r\n"))
                        return;
                    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
                    const QByteArray body = page(line.size() > 1 ? line[1] : "/");
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
};

QList<qint64> descendants(qint64 root)
{
    QHash<qint64, qint64> parent;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &e : entries) {
        bool ok = false;
        const qint64 pid = e.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // "pid (comm) state ppid ...": comm may hold blanks, so count from the last ')'.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parent.insert(pid, fields[1].toLongLong());
    }
    QList<qint64> out{root};
    for (int i = 0; i < out.size(); ++i)
        for (auto it = parent.cbegin(); it != parent.cend(); ++it)
            if (it.value() == out[i])
                out << it.key();
    return out;
}

// Sum of PSS in kB over a process and everything under it.
qint64 treePssKb(qint64 root)
{
    qint64 total = 0;
    for (qint64 pid : descendants(root)) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n'))
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').value(0).toLongLong();
    }
    return total;
}

struct Figures {
    double ms;
    double mb;
};

std::optional<Figures> measure(const QString &mode, quint16 port, const QString &folder)
{
    QProcess probe;
    probe.setProgram(QStringLiteral(PROBE_EXE));
    probe.setArguments({mode, QString::number(port), folder});
    probe.setProcessEnvironment(benchchild::environment());
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QEventLoop loop;
    QByteArray out;
    QObject::connect(&probe, &QProcess::readyReadStandardOutput, &loop, [&] {
        out += probe.readAllStandardOutput();
        if (out.contains('\n'))
            loop.quit();
    });
    QObject::connect(&probe, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    probe.start();
    loop.exec(); // the page server answers meanwhile
    std::optional<Figures> result;
    const QList<QByteArray> words = out.trimmed().split(' ');
    if (words.size() >= 4 && words[0] == "loaded-us") {
        if (words[3] != "0")
            std::fprintf(stderr, "  %s: %s pages failed to load\n", qPrintable(mode), words[3].constData());
        // Let the pages settle (paint, idle tasks) before reading memory.
        QEventLoop settle;
        QTimer::singleShot(1500, &settle, &QEventLoop::quit);
        settle.exec();
        result = Figures{words[1].toDouble() / 1000.0, treePssKb(probe.processId()) / 1024.0};
    } else {
        std::fprintf(stderr, "  %s: no result (%s)\n", qPrintable(mode), out.constData());
    }
    probe.write("quit\n");
    probe.closeWriteChannel();
    if (!probe.waitForFinished(10000)) {
        probe.kill();
        probe.waitForFinished(5000);
    }
    return result;
}


} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
    PageServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::fprintf(stderr, "cannot listen on loopback\n");
        return 1;
    }
    // The folder the first drive shows: six pages, listed by the engine.
    QTemporaryDir folder;
    for (int i = 1; i <= 6; ++i) {
        QFile f(folder.filePath(QStringLiteral("page%1.html").arg(i)));
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        f.write(page("/page" + QByteArray::number(i) + ".html"));
    }
    std::printf("bench_multipane: %d runs each, platform %s\n", runs,
                qPrintable(benchchild::environment().value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("(display)"))));
    std::fflush(stdout);

    // One warm-up of each, not counted: the first start reads everything from disk.
    measure(QStringLiteral("suite"), server.serverPort(), folder.path());
    measure(QStringLiteral("bare"), server.serverPort(), folder.path());
    std::vector<double> timeSuite, timeBare, memSuite, memBare;
    for (int i = 0; i < runs; ++i) {
        if (auto f = measure(QStringLiteral("suite"), server.serverPort(), folder.path())) {
            timeSuite.push_back(f->ms);
            memSuite.push_back(f->mb);
        }
        if (auto f = measure(QStringLiteral("bare"), server.serverPort(), folder.path())) {
            timeBare.push_back(f->ms);
            memBare.push_back(f->mb);
        }
    }
    const char *ours = "cindervale-aurevo Form1";
    const char *bare = "bare QTabWidget + 6 QWebEngineView";
    printComparison("Time: window opened to six pages loaded", "ms", ours, timeSuite, bare, timeBare, 1.1);
    printComparison("Memory: PSS of all processes, six pages loaded", "MiB", ours, memSuite, bare, memBare, 1.1);
    return timeSuite.size() == size_t(runs) && timeBare.size() == size_t(runs) ? 0 : 1;
}
