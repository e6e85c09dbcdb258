#pragma once
// How a messages control reaches its session: the session id it holds, the window its
// dialogs stand on, and engine calls that notice when the control changed meanwhile.
// Also where an engine's failure value becomes the controls' one exception type.

#include "platform/error.h"
#include "platform/messaging/session.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace messaging {

[[noreturn]] void raise(int number, const QString &text);
[[noreturn]] void raise(const EngineError &error);

template <class T> T take(Result<T> r)
{
    if (!r)
        raise(r.error());
    return std::move(r).value();
}

// Throws errc::InvalidText when a one-line text (a subject, a name) holds a control
// character; `what` names it in the message.
void checkLine(const QString &text, const char *what);

// The given window, or the active one.
QWidget *parentOr(QWidget *window);

class SessionLink
{
public:
    qint32 sessionId() const { return m_sessionId; }
    void setSessionId(qint32 id) { m_sessionId = id; }
    QWidget *dialogParent() const { return parentOr(m_dialogParent); }
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    // The live session; throws errc::NotSignedOn when there is none.
    std::shared_ptr<SessionCore> core() const;

    // Marks the control's list as replaced: an engine call running now no longer fits.
    void invalidate() { ++m_generation; }

    // Runs one engine call. The progress window's loop lets other handlers run
    // meanwhile; if one of them signed this control off or replaced its list, the
    // answer no longer fits and the action fails instead of using stale indexes.
    template <class T>
    T call(SessionCore &c, const QString &what, std::function<Result<T>(Engine &, Progress &)> fn)
    {
        const quint64 before = m_generation;
        const qint32 id = m_sessionId;
        Result<T> r = c.worker().call<T>(what, std::move(fn));
        if (m_generation != before || m_sessionId != id)
            raise(errc::NotSignedOn, QStringLiteral("The message list changed while the service was busy."));
        return take(std::move(r));
    }

private:
    qint32 m_sessionId = 0;
    quint64 m_generation = 0;
    QPointer<QWidget> m_dialogParent;
};

} // namespace messaging
