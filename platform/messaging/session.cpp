#include "platform/messaging/session.h"

#include <QHash>

namespace messaging {

namespace {
QHash<qint32, std::weak_ptr<SessionCore>> &registry()
{
    static QHash<qint32, std::weak_ptr<SessionCore>> r; // GUI thread only
    return r;
}
qint32 nextId()
{
    static qint32 next = 0x5e55;
    if (++next <= 0)
        next = 1;
    return next;
}
} // namespace

SessionCore::SessionCore(Profile profile, std::unique_ptr<Engine> engine)
    : m_id(nextId()), m_profile(std::move(profile)), m_worker(std::make_unique<SessionWorker>(std::move(engine)))
{
}

SessionCore::~SessionCore()
{
    if (!m_ended)
        end(Ending::Quiet);
}

void SessionCore::publish(const std::shared_ptr<SessionCore> &core)
{
    core->m_published = true;
    registry().insert(core->id(), core);
}

std::shared_ptr<SessionCore> SessionCore::byId(qint32 id)
{
    if (id == 0)
        return nullptr;
    auto core = registry().value(id).lock();
    return core && !core->ended() ? core : nullptr;
}

std::shared_ptr<SessionCore> SessionCore::liveFor(const QString &profileName)
{
    for (const auto &weak : std::as_const(registry())) {
        auto core = weak.lock();
        if (core && !core->ended() && core->profile().name.compare(profileName, Qt::CaseInsensitive) == 0)
            return core;
    }
    return nullptr;
}

void SessionCore::end(Ending how)
{
    if (m_ended)
        return;
    m_ended = true;
    registry().remove(m_id);
    // A session that never signed on has nobody to say goodbye to, and a job that was
    // given up still holds the engine: sign-off then would only wait behind it.
    if (m_published && how == Ending::Quiet) {
        m_worker->post([](Engine &e) { e.close(); });
    } else if (m_published && !m_worker->busy() && !m_worker->stuck()) {
        auto r = m_worker->call<Done>(QStringLiteral("Signing off"), [](Engine &e, Progress &) -> Status {
            e.close();
            return Done{};
        });
        (void)r; // signing off ends the session whatever the engine says
    }
    m_spool.remove();
}

} // namespace messaging
