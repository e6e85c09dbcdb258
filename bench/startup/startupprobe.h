#pragma once
// The measuring probe of bench/startup's own build of the suite (bench_startup_suite,
// the suite's start-up with this probe added), in one of three modes:
//   first-paint  prints "first-paint-us <steady clock, microseconds>" once the
//                launcher has painted for the first time, then ends the process;
//   single-pane  after that first paint picks "Single-Pane", presses Continue and
//                prints "single-pane-us <microseconds from the press to the home
//                page loaded>", then ends the process;
//   belmora      after that first paint picks "Belmora", presses Continue and
//                prints "maildesk-us <microseconds until the mail window shows>".
// The process ends with _Exit: the figure is out, nothing else is measured.

#include "bench/startup/benchclock.h"
#include "platform/webview.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace startupprobe {

class Probe final : public QObject
{
public:
    enum class Mode { FirstPaint, SinglePane, Mail };
    explicit Probe(Mode mode) : QObject(qApp), m_mode(mode) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_painted && event->type() == QEvent::Paint && watched->objectName() == QLatin1String("Form12")) {
            m_painted = true;
            // After this paint has been carried out.
            if (m_mode == Mode::Mail)
                QTimer::singleShot(0, this, [this] { pressContinue(); });
            else if (m_mode == Mode::SinglePane)
                QTimer::singleShot(benchclock::kPressDelayMs, this, [this] { pressContinue(); });
            else
                QTimer::singleShot(0, this, [] { benchclock::report("first-paint-us", benchclock::nowMicroseconds()); });
        }
        return false;
    }

private:
    void pressContinue()
    {
        QWidget *launcher = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("Form12"))
                launcher = w;
        const QString option = m_mode == Mode::Mail ? QStringLiteral("Option3") : QStringLiteral("Option2");
        auto *single = launcher ? launcher->findChild<QAbstractButton *>(option) : nullptr;
        auto *cont = launcher ? launcher->findChild<QAbstractButton *>(QStringLiteral("Command1")) : nullptr;
        if (!single || !cont) {
            std::fprintf(stderr, "the launcher's Single-Pane or Continue button was not found\n");
            std::_Exit(2);
        }
        // The first view made from now on is the single-pane window's.
        platform::setWebViewCreatedHook([this](platform::WebView *view) {
            if (m_watching)
                return;
            m_watching = true;
            connect(view, &platform::WebView::loadFinished, this,
                    [this] { benchclock::report("single-pane-us", benchclock::nowMicroseconds() - m_pressed); });
        });
        single->click();
        m_pressed = benchclock::nowMicroseconds();
        if (m_mode == Mode::Mail) {
            cont->click(); // shows the mail window without blocking
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("Maildesk") && w->isVisible())
                    benchclock::report("maildesk-us", benchclock::nowMicroseconds() - m_pressed);
            std::fprintf(stderr, "the mail window did not show\n");
            std::_Exit(3);
        }
        cont->click(); // shows the browser modally: the report comes from its loop
    }

    Mode m_mode;
    bool m_painted = false;
    bool m_watching = false;
    long long m_pressed = 0;
};

// Call after the real platform is installed and before the launcher shows; false for
// an unknown mode.
inline bool install(const QByteArray &mode)
{
    if (mode == "first-paint")
        qApp->installEventFilter(new Probe(Probe::Mode::FirstPaint));
    else if (mode == "single-pane")
        qApp->installEventFilter(new Probe(Probe::Mode::SinglePane));
    else if (mode == "belmora")
        qApp->installEventFilter(new Probe(Probe::Mode::Mail));
    else
        return false;
    return true;
}

} // namespace startupprobe
