// The suite's entry point: installs the real platform and shows the launcher.

#include "app/modules.h"
#include "bench/startup/startupprobe.h"
#include "browser/browserforms.h"
#include "platform/forms.h"
#include "platform/hostsystem.h"
#include "platform/printer.h"
#include "platform/programstart.h"
#include "platform/webview.h"
#include "resources/suiteart.h"
#include "shell/shellforms.h"

#include <QApplication>

#include <csignal>

int main(int argc, char *argv[])
{
    // A peer that drops a connection must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Cindervale"));
    QCoreApplication::setApplicationName(QStringLiteral("Cindervale Aurevo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.10"));
    QGuiApplication::setDesktopFileName(QStringLiteral("cindervale-aurevo"));
    // The program ends when the forms runtime has no window loaded, not when the
    // last visible window closes: a switch hides one window before the next shows.
    QApplication::setQuitOnLastWindowClosed(false);
    suiteart::applySuiteFont();

    platform::setHostSystem(platform::HostSystem::fromHost());
    platform::installHostProgramStarter();
    platform::installHostPrinter();
    modules::installLazyModules();
    startupprobe::installIfAsked(); // bench/startup only; idle without its variable

    registerShellForms();
    registerBrowserForms();

    forms::runtime().show(QStringLiteral("Form12"));
    if (forms::runtime().loadedForms().isEmpty())
        return 0;
    // The engine and the mail tool load once the launcher is on the screen.
    if (forms::Form *launcher = forms::runtime().loadedForm(QStringLiteral("Form12")))
        modules::preloadAfterFirstPaint(launcher->widget());
    return app.exec();
}
