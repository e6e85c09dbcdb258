#pragma once
// The environment a benchmark gives the programs it starts: they run as the README
// says on a machine without a display (offscreen unless a display or platform is
// set), and the engine's sandbox, which refuses root, is turned off only then.

#include <QProcessEnvironment>

#include <unistd.h>

namespace benchchild {

inline QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")) && !env.contains(QStringLiteral("DISPLAY"))
        && !env.contains(QStringLiteral("WAYLAND_DISPLAY")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (::geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

} // namespace benchchild
