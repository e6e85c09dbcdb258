#include "platform/programstart.h"

#include "platform/error.h"

namespace platform {

namespace {
class NoStarter final : public ProgramStarter
{
public:
    void Shell(const QString &command, int) override
    {
        throw Error(errors::FileNotFound, QStringLiteral("Cannot start %1").arg(command));
    }
};
std::shared_ptr<ProgramStarter> &current()
{
    static std::shared_ptr<ProgramStarter> s = std::make_shared<NoStarter>();
    return s;
}
} // namespace

ProgramStarter &programStarter() { return *current(); }
void setProgramStarter(std::shared_ptr<ProgramStarter> s) { current() = std::move(s); }
void installHostProgramStarter() {} // TODO(seams): QProcess::startDetached

} // namespace platform
