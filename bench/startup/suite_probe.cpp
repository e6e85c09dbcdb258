// The suite's start-up with the measuring probe added: the same libraries and the
// same start-up as cindervale-aurevo, built beside it so that it finds the modules.
// Usage: bench_startup_suite first-paint|single-pane|belmora [home page address]

#include "app/suite.h"
#include "bench/startup/startupprobe.h"
#include "browser/addresses.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    suite::installRealPlatform();
    if (arguments.size() < 2 || !startupprobe::install(arguments.at(1).toLatin1())) {
        std::fprintf(stderr, "usage: bench_startup_suite first-paint|single-pane|belmora [home page address]\n");
        return 2;
    }
    if (arguments.size() > 2)
        addresses::setMakerHome(arguments.at(2));
    return suite::run(app, {});
}
