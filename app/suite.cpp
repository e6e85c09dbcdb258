#include "app/suite.h"

#include "app/modules.h"
#include "browser/browserforms.h"
#include "platform/forms.h"
#include "platform/hostsystem.h"
#include "platform/printer.h"
#include "platform/programstart.h"
#include "resources/suiteart.h"
#include "shell/shellforms.h"

#include <QApplication>

namespace suite {

void installRealPlatform()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Cindervale"));
    QCoreApplication::setApplicationName(QStringLiteral("Cindervale Aurevo"));
    QCoreApplication::setApplicationVersion(QStringLiteral("4.10"));
    QGuiApplication::setDesktopFileName(QStringLiteral("cindervale-aurevo"));
    // The program ends when the forms runtime has no window loaded, not when the
    // last visible window closes: a switch hides one window before the next shows.
    QApplication::setQuitOnLastWindowClosed(false);
    suiteart::installSuiteStyle();
    suiteart::applySuiteFont();

    platform::setHostSystemOnFirstUse(&platform::HostSystem::fromHost);
    platform::installHostProgramStarter();
    platform::installHostPrinter();
    modules::installLazyModules();

    registerShellForms();
    registerBrowserForms();
}

int run(QApplication &app, const startarguments::StartRequest &request)
{
    startarguments::startSuite(request);
    if (forms::runtime().loadedForms().isEmpty())
        return 0;
    // The engine and the mail tool load once the launcher is on the screen.
    if (forms::Form *launcher = forms::runtime().loadedForm(QStringLiteral("Form12")))
        modules::preloadAfterFirstPaint(launcher->widget());
    return app.exec();
}

} // namespace suite
