/*
 * Records each start request in m_calls, then looks the command up in m_failures and throws
 * platform::Error on an exact text match, so a failing command is still recorded. failFor fills
 * m_failures, and install hands a new fake to platform::setProgramStarter and returns it so the
 * test can read the calls.
 */
#include "fakeprogramstarter.h"

#include "platform/error.h"

#include <QStringList>

namespace fakes {

void FakeProgramStarter::Shell(const QString &command, int windowStyle)
{
    m_calls.append({command, windowStyle});
    const auto it = m_failures.constFind(command);
    if (it != m_failures.constEnd())
        throw platform::Error(it->first, it->second);
}

void FakeProgramStarter::StartWithArgument(const QString &program, const QString &argument, int windowStyle)
{
    // Failures are looked up by this joined text, so failFor must be given "program argument" with
    // one blank, e.g. "viewer a.txt".
    const QString command = program + QLatin1Char(' ') + argument;
    m_calls.append({command, windowStyle, QStringList{program, argument}});
    const auto it = m_failures.constFind(command);
    if (it != m_failures.constEnd())
        throw platform::Error(it->first, it->second);
}

void FakeProgramStarter::failFor(const QString &command, int number, const QString &reason)
{
    // Worded as the real starter words it: the program's name, then the reason.
    const QString program = command.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    const QString why = reason.isEmpty() ? QStringLiteral("the program was not found on this computer.") : reason;
    // Empty reason: "viewer a.txt" fails with 'Cannot start "viewer": the program was not found on
    // this computer.'; a later failFor for the same command replaces this entry.
    m_failures.insert(command, {number, QStringLiteral("Cannot start \"%1\": %2").arg(program, why)});
}

QStringList FakeProgramStarter::commands() const
{
    QStringList out;
    for (const auto &c : m_calls)
        out << c.command;
    return out;
}

std::shared_ptr<FakeProgramStarter> FakeProgramStarter::install()
{
    auto fake = std::make_shared<FakeProgramStarter>();
    platform::setProgramStarter(fake);
    return fake;
}

} // namespace fakes
