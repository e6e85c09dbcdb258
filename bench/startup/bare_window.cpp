// The baselines of bench/startup, as bare as Qt allows:
//   bench_startup_bare first-paint   one empty 355 x 299 window; prints
//                                    "first-paint-us <steady clock>" at its first paint.
//   bench_startup_bare first-paint-text  the same with one line of text, to show what
//                                    the first text costs (font set-up).
//   bench_startup_bare web <url>     the same window, then at its first paint one
//                                    maximised QWebEngineView loading <url>; prints
//                                    "single-pane-us <microseconds to loaded>".

#include "bench/startup/benchclock.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#ifndef BARE_WITHOUT_ENGINE
#include <QWebEngineView>
#endif
#include <QWidget>

namespace {

class EmptyWindow final : public QWidget
{
public:
    explicit EmptyWindow(QUrl page, bool withText = false) : m_page(std::move(page)), m_withText(withText)
    {
        resize(355, 299);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_withText)
            QPainter(this).drawText(rect(), Qt::AlignCenter, QStringLiteral("Cindervale Aurevo"));
        if (m_painted)
            return;
        m_painted = true;
        if (m_page.isEmpty()) {
            QTimer::singleShot(0, this, [] { benchclock::report("first-paint-us", benchclock::nowMicroseconds()); });
            return;
        }
#ifndef BARE_WITHOUT_ENGINE
        // The same idle pause as the suite's probe before its press: a person does
        // not press within the first frame.
        QTimer::singleShot(benchclock::kPressDelayMs, this, [this] {
            const long long pressed = benchclock::nowMicroseconds();
            auto *view = new QWebEngineView;
            connect(view, &QWebEngineView::loadFinished, this,
                    [pressed] { benchclock::report("single-pane-us", benchclock::nowMicroseconds() - pressed); });
            view->load(m_page);
            view->showMaximized();
        });
#endif
    }

private:
    QUrl m_page;
    bool m_withText;
    bool m_painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    EmptyWindow window(args.size() > 2 && mode == QLatin1String("web") ? QUrl(args.at(2)) : QUrl(),
                       mode == QLatin1String("first-paint-text"));
    window.show();
    return app.exec();
}
