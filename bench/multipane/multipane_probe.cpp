// One measured start of bench_multipane:
//   bench_multipane_probe suite <port> <folder>   opens Form1 through the forms runtime
//   bench_multipane_probe bare  <port> <folder>   a QTabWidget with six QWebEngineViews
// Both load the same six pages: five from the driver's loopback server (web addresses
// are redirected there) and the folder listing of <folder>. When every view has
// finished loading, prints "loaded-us <microseconds> failed <count>" and waits for a
// line on stdin, so the driver can read its memory, then exits.

#include "browser/addresses.h"
#include "browser/browserforms.h"
#include "browser/form1.h"
#include "platform/enginewebview.h"
#include "platform/forms.h"
#include "platform/hostsystem.h"
#include "resources/suiteart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTabWidget>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <cstdio>
#include <unistd.h>

namespace {

QString g_port;

// Web addresses go to the loopback server, host and path kept in the path.
QUrl local(const QUrl &url)
{
    if ((url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        || url.host() == QLatin1String("127.0.0.1"))
        return url;
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2%3").arg(g_port, url.host(), url.path().isEmpty() ? "/" : url.path()));
}

class ToLoopback : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        const QUrl to = local(info.requestUrl());
        if (to != info.requestUrl())
            info.redirect(to);
    }
};

class Finish : public QObject
{
public:
    explicit Finish(int views) : m_left(views) { m_clock.start(); }
    void viewDone(QObject *view, bool ok)
    {
        if (m_done.contains(view))
            return;
        m_done.insert(view);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "  %s done at %lld us (%s)\n", qPrintable(view->objectName()), m_clock.nsecsElapsed() / 1000,
                         ok ? "ok" : "failed");
        if (!ok)
            ++m_failed;
        if (--m_left == 0) {
            std::printf("loaded-us %lld failed %d\n", m_clock.nsecsElapsed() / 1000, m_failed);
            std::fflush(stdout);
        }
    }

private:
    QElapsedTimer m_clock;
    QSet<QObject *> m_done;
    int m_left;
    int m_failed = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_multipane_probe suite|bare <port> <folder>\n");
        return 2;
    }
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    const bool suite = qstrcmp(argv[1], "suite") == 0;
    g_port = QString::fromLatin1(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    addresses::setMakerHome(local(QUrl(QString::fromLatin1(addresses::kMakerHomeDefault))).toString());
    ToLoopback interceptor;
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(&interceptor);

    // The driver says when it has read the memory figures.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [] { std::_Exit(0); });

    std::unique_ptr<Finish> finish;
    std::unique_ptr<QTabWidget> bare;
    if (suite) {
        platform::setHostSystem(std::make_shared<platform::HostSystem>(
            std::vector<platform::HostSystem::Place>{{QStringLiteral("C:\\"), folder}},
            std::vector<platform::HostSystem::Program>{}, QStringList{QStringLiteral("c:")}, QString()));
        // The look the suite sets up at its start.
        suiteart::installSuiteStyle();
        suiteart::applySuiteFont();
        platform::installEngineWebViews(QUrl(QString::fromLatin1(addresses::kSearchPage)));
        // The suite's views use a profile of their own: it must send them to the
        // loopback server too, before the window's load handler navigates them.
        platform::setWebViewCreatedHook([&interceptor](platform::WebView *view) {
            if (auto *engine = qobject_cast<platform::EngineWebView *>(view))
                engine->page()->profile()->setUrlRequestInterceptor(&interceptor);
        });
        registerBrowserForms();
        forms::runtime().setEndHandler([] {});
        finish = std::make_unique<Finish>(6);
        // Page loads start inside the load handler and end only after the event loop
        // runs, so connecting right after the window is made misses nothing.
        QElapsedTimer made;
        made.start();
        auto *w = forms::runtime().get<Form1>();
        const qint64 loadedAt = made.nsecsElapsed() / 1000;
        forms::runtime().show(w);
        if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
            std::fprintf(stderr, "  window made and loaded in %lld us, shown at %lld us\n", loadedAt,
                         made.nsecsElapsed() / 1000);
        for (auto *view : w->findChildren<platform::EngineWebView *>())
            QObject::connect(view->engineView(), &QWebEngineView::loadFinished, &app,
                             [f = finish.get(), view](bool ok) { f->viewDone(view, ok); });
    } else {
        const QList<QUrl> pages{
            local(QUrl(addresses::makerHome())),
            local(QUrl(addresses::osMakerHome())),
            QUrl::fromLocalFile(folder + QLatin1Char('/')),
            local(QUrl(QString::fromLatin1(addresses::kMakerPressPageNoSlash))),
            local(QUrl(QString::fromLatin1(addresses::kPortalPage))),
            local(QUrl(QString::fromLatin1(addresses::kTranslationPage))),
        };
        finish = std::make_unique<Finish>(6);
        bare = std::make_unique<QTabWidget>();
        bare->resize(784, 520);
        for (int i = 0; i < pages.size(); ++i) {
            auto *view = new QWebEngineView;
            QObject::connect(view, &QWebEngineView::loadFinished, &app,
                             [f = finish.get(), view](bool ok) { f->viewDone(view, ok); });
            bare->addTab(view, QStringLiteral("Page %1").arg(i + 1));
            view->load(pages[i]);
        }
        bare->showMaximized();
    }
    return app.exec();
}
