// The suite's entry point: installs the real platform and shows the launcher, or
// the single-pane browser on the address or Internet shortcut it was given.

#include "app/suite.h"

#include <QApplication>

#include <clocale>
#include <csignal>

int main(int argc, char *argv[])
{
    // A peer that drops a connection must not end the program.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // Mail header words decode through the C library's converters, which follow the
    // locale; set here, once, before the web engine's and the mail worker's threads run.
    std::setlocale(LC_ALL, "C.UTF-8");
    suite::installRealPlatform();
    // Qt has taken its own options out of the arguments by now.
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    return suite::run(app, startarguments::interpretStartArguments(arguments, startarguments::readShortcutFile));
}
