#include "platform/programstart.h"

#include "platform/error.h"
#include "platform/hostsystem.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

namespace {

class NoStarter final : public ProgramStarter
{
public:
    void Shell(const QString &command, int) override
    {
        throw Error(errors::FileNotFound, QStringLiteral("Cannot start \"%1\": no program starter is installed.").arg(command));
    }
};

// Starts programs directly (argv, no shell) and does not wait for them.
class HostProgramStarter final : public ProgramStarter
{
public:
    void Shell(const QString &command, int windowStyle) override
    {
        // X11 and Wayland let no program choose another's window state, so the
        // style is only a wish the started program never sees; nothing to pass on.
        Q_UNUSED(windowStyle);
        startDetached(commandLine(command), {}, QStringLiteral("Cannot start a program: the command is empty."));
    }

    void StartWithArgument(const QString &programName, const QString &argument, int windowStyle) override
    {
        Q_UNUSED(windowStyle); // a wish only, as for Shell
        startDetached(programLine(programName), {argument},
                      QStringLiteral("Cannot start a program: no program was named."));
    }

private:
    // The whole command may name a program of the host table ("C:\windows\control.exe");
    // otherwise it is split like a command line and only its first word is looked up
    // ("notepad.exe file.txt").
    static QStringList commandLine(const QString &command)
    {
        const HostSystem &host = hostSystem();
        if (auto argv = host.resolveProgram(command))
            return *argv;
        QStringList argv = QProcess::splitCommand(command);
        if (argv.isEmpty())
            return argv;
        auto mapped = host.resolveProgram(argv.first());
        if (!mapped && argv.first().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
            mapped = host.resolveProgram(argv.first().chopped(4));
        if (mapped) {
            argv.removeFirst();
            return *mapped + argv;
        }
        return argv;
    }

    // One program name: a name of the host table ("notepad.exe"), else itself.
    static QStringList programLine(const QString &program)
    {
        if (program.isEmpty())
            return {};
        const HostSystem &host = hostSystem();
        auto mapped = host.resolveProgram(program);
        if (!mapped && program.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
            mapped = host.resolveProgram(program.chopped(4));
        return mapped ? *mapped : QStringList{program};
    }

    // argv's first word is the program (looked up on the PATH unless it is a path);
    // the rest and `extra` are its arguments, each passed as it is.
    static void startDetached(QStringList argv, const QStringList &extra, const QString &emptyText)
    {
        if (argv.isEmpty())
            throw Error(errors::FileNotFound, emptyText);
        const QString name = argv.takeFirst();
        const QString program = locate(name);
        if (program.isEmpty())
            throw Error(errors::FileNotFound,
                        QStringLiteral("Cannot start \"%1\": the program was not found on this computer.").arg(name));
        const QFileInfo info(program);
        if (info.isDir() || !info.isExecutable())
            throw Error(errors::CannotStart, QStringLiteral("Cannot start \"%1\": it is not a program.").arg(name));
        QProcess process;
        process.setProgram(program);
        process.setArguments(argv + extra);
        process.setStandardInputFile(QProcess::nullDevice());
        if (!process.startDetached())
            throw Error(errors::CannotStart, QStringLiteral("Cannot start \"%1\": %2.").arg(name, process.errorString()));
    }

    static QString locate(const QString &name)
    {
        if (name.contains(QLatin1Char('/')))
            return QFileInfo::exists(name) ? QFileInfo(name).absoluteFilePath() : QString();
        return QStandardPaths::findExecutable(name);
    }
};

} // namespace

void ProgramStarter::StartWithArgument(const QString &program, const QString &, int)
{
    throw Error(errors::CannotStart,
                QStringLiteral("Cannot start \"%1\": this starter cannot pass an argument.").arg(program));
}

namespace {

std::shared_ptr<ProgramStarter> &current()
{
    static std::shared_ptr<ProgramStarter> s = std::make_shared<NoStarter>();
    return s;
}

} // namespace

ProgramStarter &programStarter() { return *current(); }
void setProgramStarter(std::shared_ptr<ProgramStarter> s) { current() = std::move(s); }
void installHostProgramStarter() { setProgramStarter(std::make_shared<HostProgramStarter>()); }

} // namespace platform
