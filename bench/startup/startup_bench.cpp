// Start-up figures of the suite beside bare Qt baselines, measured in the same run:
//  (a) process start to the launcher's first paint, against a bare window of the
//      same size painting one line of text (what a person sees first of any
//      program: a window and words in it); an empty window is shown for reference;
//  (b) Continue on "Single-Pane" to the home page loaded, against a bare web view
//      loading the same local page.
// Usage: bench_startup [runs]  (default 9; runs alternate suite and baselines)

#include "bench/benchchild.h"
#include "bench/benchstats.h"
#include "bench/startup/benchclock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using benchstats::median;
using benchstats::printComparison;
using benchstats::printRuns;


struct Figures {
    double ms = 0;       // the measured figure
    double loadedMs = 0; // from the start until the libraries were loaded
    double cpuMs = 0;    // CPU time the process had used by then
};

// Runs the program and returns the figure it prints after `key`, as milliseconds;
// for "first-paint-us" the figure is a clock reading, taken relative to the start.
std::optional<Figures> measure(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                               const char *key)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const long long started = benchclock::nowMicroseconds();
    process.start(program, args);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    std::optional<Figures> figures;
    long long loaded = 0, cpu = 0;
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("loaded-us "))
            loaded = line.mid(10).trimmed().toLongLong();
        if (line.startsWith("cpu-us "))
            cpu = line.mid(7).trimmed().toLongLong();
        if (!line.startsWith(key))
            continue;
        const long long value = line.mid(qstrlen(key)).trimmed().toLongLong();
        figures = Figures{(std::string_view(key) == "first-paint-us" ? value - started : value) / 1000.0, 0};
    }
    if (!figures) {
        std::fprintf(stderr, "%s printed no %s; its errors:\n%s\n", qPrintable(program), key,
                     process.readAllStandardError().right(2000).constData());
        return std::nullopt;
    }
    figures->loadedMs = loaded ? (loaded - started) / 1000.0 : 0;
    figures->cpuMs = cpu / 1000.0;
    return figures;
}


std::vector<double> times(const std::vector<Figures> &runs)
{
    std::vector<double> out;
    for (const auto &f : runs)
        out.push_back(f.ms);
    return out;
}

std::vector<double> loadTimes(const std::vector<Figures> &runs)
{
    std::vector<double> out;
    for (const auto &f : runs)
        out.push_back(f.loadedMs);
    return out;
}

std::vector<double> cpuTimes(const std::vector<Figures> &runs)
{
    std::vector<double> out;
    for (const auto &f : runs)
        out.push_back(f.cpuMs);
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
    const QString suite = QStringLiteral(SUITE_EXE);
    const QString bare = QStringLiteral(BARE_EXE);
    const QString bareWindow = QStringLiteral(BARE_WINDOW_EXE);

    const QProcessEnvironment env = benchchild::environment();
    QTemporaryDir dir;
    const QString homeFile = dir.filePath(QStringLiteral("home.html"));
    {
        QFile page(homeFile);
        if (!dir.isValid() || !page.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the local home page\n");
            return 1;
        }
        QByteArray html = "<!DOCTYPE html><html><head><title>Home</title></head><body><h1>Welcome home</h1>";
        for (int i = 0; i < 200; ++i)
            html += "<p>Paragraph " + QByteArray::number(i) + " of the local home page, with <a href=\"#p\">a link</a>.</p>";
        page.write(html + "</body></html>");
    }
    const QString homeUrl = QUrl::fromLocalFile(homeFile).toString();

    std::printf("bench_startup: %d runs each, suite %s, platform %s\n", runs, qPrintable(suite),
                qPrintable(env.value(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("(display)"))));
    std::vector<Figures> paintSuite, paintBare, paintText, paneSuite, paneBare;
    const auto add = [](std::vector<Figures> &to, std::optional<Figures> v) {
        if (v)
            to.push_back(*v);
    };
    // One warm-up of each, not counted: the first start reads everything from disk.
    measure(suite, {QStringLiteral("first-paint")}, env, "first-paint-us");
    measure(bare, {QStringLiteral("web"), homeUrl}, env, "single-pane-us");
    measure(bareWindow, {QStringLiteral("first-paint-text")}, env, "first-paint-us");
    for (int i = 0; i < runs; ++i) {
        add(paintSuite, measure(suite, {QStringLiteral("first-paint")}, env, "first-paint-us"));
        add(paintText, measure(bareWindow, {QStringLiteral("first-paint-text")}, env, "first-paint-us"));
        add(paintBare, measure(bareWindow, {QStringLiteral("first-paint")}, env, "first-paint-us"));
    }
    for (int i = 0; i < runs; ++i) {
        add(paneSuite, measure(suite, {QStringLiteral("single-pane"), homeUrl}, env, "single-pane-us"));
        add(paneBare, measure(bare, {QStringLiteral("web"), homeUrl}, env, "single-pane-us"));
    }
    printComparison("(a) process start to the launcher's first paint", "ms", "cindervale-aurevo, Form12",
                    times(paintSuite), "bare window 355 x 299, one line of text", times(paintText), 1.2);
    printRuns("for reference, the empty bare window", "ms", times(paintBare));
    std::printf("  of which loading and relocating the libraries (medians): %.1f ms beside %.1f ms\n",
                median(loadTimes(paintSuite)), median(loadTimes(paintText)));
    printComparison("(a') CPU time of the process until that first paint", "ms", "cindervale-aurevo, Form12",
                    cpuTimes(paintSuite), "bare window 355 x 299, one line of text", cpuTimes(paintText), 1.2);
    printComparison("(b) Continue on Single-Pane to the home page loaded", "ms", "cindervale-aurevo, Form7",
                    times(paneSuite), "bare QWebEngineView", times(paneBare), 1.2);
    const bool complete = paintSuite.size() == size_t(runs) && paintText.size() == size_t(runs)
                       && paneSuite.size() == size_t(runs) && paneBare.size() == size_t(runs);
    return complete ? 0 : 1;
}
