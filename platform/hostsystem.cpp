#include "platform/hostsystem.h"

namespace platform {

HostSystem::HostSystem(std::vector<Place> places, std::vector<Program> programs, QStringList drives, QString winIni)
    : m_places(std::move(places)), m_programs(std::move(programs)), m_drives(std::move(drives)), m_winIni(std::move(winIni))
{
}

std::shared_ptr<HostSystem> HostSystem::fromHost() { return std::make_shared<HostSystem>(); }
std::optional<QString> HostSystem::resolvePath(const QString &) const { return std::nullopt; }
std::optional<QStringList> HostSystem::resolveProgram(const QString &) const { return std::nullopt; }
bool HostSystem::isDrivePath(const QString &) { return false; }

namespace {
std::shared_ptr<HostSystem> &current()
{
    static std::shared_ptr<HostSystem> h = std::make_shared<HostSystem>();
    return h;
}
} // namespace

HostSystem &hostSystem() { return *current(); }
void setHostSystem(std::shared_ptr<HostSystem> host) { current() = std::move(host); }

} // namespace platform
