// The session control: picks the profile, asks for a password when one is needed,
// and opens the engine behind a worker, or shares a live session of the profile.
#include "platform/messaging.h"

#include "platform/messaging/logondialog.h"
#include "platform/messaging/profiles.h"
#include "platform/messaging/sessionlink.h"
#include "platform/messaging/enginefactory.h"

#include <QFileInfo>

using messaging::Done;
using messaging::Engine;
using messaging::Progress;
using messaging::SessionCore;
using messaging::raise;
namespace errc = messaging::errc;

namespace platform {

MapiSession::MapiSession(QObject *parent) : QObject(parent) {}

MapiSession::~MapiSession()
{
    try {
        // Quietly: no progress loop may run inside a destructor, whose dialog parent may
        // be going too. The mail window signs off in its unload, before any of this.
        if (m_core && m_core.use_count() == 1)
            m_core->end(messaging::SessionCore::Ending::Quiet);
    } catch (...) {
        // A destructor signs off quietly.
    }
}

QString MapiSession::UserName() const { return m_userName; }
void MapiSession::setUserName(const QString &name) { m_userName = name; }
QString MapiSession::Password() const { return m_password; }
void MapiSession::setPassword(const QString &password) { m_password = password; }
bool MapiSession::LogonUI() const { return m_logonUI; }
void MapiSession::setLogonUI(bool on) { m_logonUI = on; }
bool MapiSession::DownloadMail() const { return m_downloadMail; }
void MapiSession::setDownloadMail(bool on) { m_downloadMail = on; }
bool MapiSession::NewSession() const { return m_newSession; }
void MapiSession::setNewSession(bool on) { m_newSession = on; }
void MapiSession::setDialogParent(QWidget *parent) { m_dialogParent = parent; }

qint32 MapiSession::SessionID() const { return m_core && !m_core->ended() ? m_core->id() : 0; }

void MapiSession::setAction(int code)
{
    if (code == SignOff) {
        // Always ends the session here; a shared session lives on for its other holders.
        if (m_core) {
            auto core = std::move(m_core);
            if (core.use_count() == 1)
                core->end();
        }
        return;
    }
    if (code != SignOn)
        raise(errc::InvalidAction, QStringLiteral("Unknown session action %1.").arg(code));
    if (SessionID() != 0)
        raise(errc::InvalidAction, QStringLiteral("The session is already signed on."));
    m_core.reset();

    messaging::ProfileStore store;
    // A fresh setup has no profiles file yet: its first logon shows the dialog, so that
    // the profile list and "New Profile..." are in view.
    const bool fresh = !QFileInfo::exists(messaging::ProfileStore::settingsPath());
    std::optional<messaging::Profile> profile = store.find(m_userName);
    QWidget *parent = messaging::parentOr(m_dialogParent);
    const bool needDialog = !profile || (profile->needsPassword() && m_password.isEmpty()) || (fresh && m_logonUI);

    auto open = [&](const messaging::Profile &chosen,
                    const QString &password) -> messaging::Result<std::shared_ptr<SessionCore>> {
        if (!m_newSession) {
            if (auto shared = SessionCore::liveFor(chosen.name))
                return shared;
        }
        std::unique_ptr<Engine> engine = messaging::makeEngine(chosen);
        if (!engine)
            return messaging::fail(errc::NetworkFailure,
                                   QStringLiteral("This program cannot reach the server of the profile \"%1\".").arg(chosen.name));
        auto core = std::make_shared<SessionCore>(chosen, std::move(engine));
        core->worker().setDialogParent(parent);
        const bool download = m_downloadMail;
        auto opened = core->worker().call<Done>(QStringLiteral("Signing on"), [password, download](Engine &e, Progress &p) {
            auto st = e.open(password, p);
            if (st && download)
                return e.downloadNewMail(p);
            return st;
        });
        if (!opened) {
            core->end();
            return opened.error();
        }
        SessionCore::publish(core);
        return core;
    };

    if (needDialog) {
        if (!m_logonUI) {
            if (!profile)
                raise(errc::ProfileNotFound, QStringLiteral("There is no messaging profile named \"%1\".").arg(m_userName));
            raise(errc::LoginFailure, QStringLiteral("The profile \"%1\" needs a password.").arg(profile->name));
        }
        // Each try runs while the dialog is up: a failure is shown in it and it stays
        // open with the password typed; cancelling after one reports that failure.
        std::shared_ptr<SessionCore> core;
        std::optional<messaging::EngineError> failure;
        auto choice = messaging::LogonDialog::ask(
            profile ? profile->name : m_userName, parent,
            [&](const messaging::Profile &chosen, const QString &password) -> QString {
                auto opened = open(chosen, password.isEmpty() ? m_password : password);
                if (!opened) {
                    failure = opened.error();
                    return opened.error().text;
                }
                core = opened.value();
                failure.reset();
                return QString();
            });
        if (!choice || !core) {
            if (failure)
                raise(*failure);
            raise(errc::UserCancel, QStringLiteral("The logon was cancelled."));
        }
        m_core = core;
        return;
    }

    auto opened = open(*profile, m_password);
    if (!opened)
        raise(opened.error());
    m_core = opened.value();
}

} // namespace platform

