#pragma once
// A program starter that records each (command, window style) instead of starting
// anything, and can be told to fail for a command the way the real one does.

#include "platform/programstart.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace fakes {

class FakeProgramStarter : public platform::ProgramStarter
{
public:
    struct Call {
        QString command;
        int windowStyle;
        // For StartWithArgument: the program and its one argument (command joins
        // them with a blank); empty for Shell.
        QStringList argv = {};
        bool operator==(const Call &o) const { return command == o.command && windowStyle == o.windowStyle; }
    };

    // Records the call, then throws the error set for that command (exact text), if any.
    void Shell(const QString &command, int windowStyle) override;
    // Records {program + " " + argument, style, {program, argument}}; fails as Shell
    // does for that joined command.
    void StartWithArgument(const QString &program, const QString &argument, int windowStyle) override;

    // Makes Shell(command, ...) throw platform::Error(number, text); the call is
    // still recorded. The text is the real starter's: 'Cannot start "<program>": '
    // and the reason (by default that the program was not found).
    void failFor(const QString &command, int number, const QString &reason = {});
    void failFor(const QString &command) { failFor(command, 53); }

    const QList<Call> &calls() const { return m_calls; }
    QStringList commands() const;
    void clear() { m_calls.clear(); }

    // Creates a fake, installs it with platform::setProgramStarter and returns it.
    static std::shared_ptr<FakeProgramStarter> install();

private:
    QList<Call> m_calls;
    QHash<QString, QPair<int, QString>> m_failures;
};

} // namespace fakes
