#pragma once
// Program start: hands a command text to the host with a window style and does not
// wait. The command is split into program and arguments and started directly, never
// through a shell. A program that cannot start raises platform::Error.

#include <QString>

#include <memory>

namespace platform {

enum WindowStyle {
    vbHide = 0,
    vbNormalFocus = 1,
    vbMinimizedFocus = 2, // a hint only: X11 and Wayland let no program force it
};

class ProgramStarter
{
public:
    virtual ~ProgramStarter() = default;
    // Throws platform::Error with a description when the program cannot start.
    virtual void Shell(const QString &command, int windowStyle) = 0;
    // Starts `program` (a host program name, a path, or a name of the host system
    // table) with exactly one argument, `argument`, passed as it is: never split,
    // never seen by a shell. Throws platform::Error like Shell.
    virtual void StartWithArgument(const QString &program, const QString &argument, int windowStyle);
};

ProgramStarter &programStarter();
// Installs the real starter (QProcess::startDetached over the host system table).
void installHostProgramStarter();
void setProgramStarter(std::shared_ptr<ProgramStarter> starter);

} // namespace platform
