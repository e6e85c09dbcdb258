/*
 * Turns engine failure values into platform::Error and finds the control's live session.
 */
#include "platform/messaging/sessionlink.h"

#include "platform/messaging/compose.h"

#include <QApplication>

namespace messaging {

void raise(int number, const QString &text) { throw platform::Error(number, text); }
void raise(const EngineError &error) { throw platform::Error(error.number, error.text); }

void checkLine(const QString &text, const char *what)
{
    if (Status st = checkOneLine(text, what); !st)
        raise(st.error());
}

QWidget *parentOr(QWidget *window) { return window ? window : QApplication::activeWindow(); }

std::shared_ptr<SessionCore> SessionLink::core() const
{
    // An id of 0 means never signed on; a nonzero id that finds nothing means the session has
    // ended.
    if (m_sessionId == 0)
        raise(errc::NotSignedOn, QStringLiteral("The messaging control is not signed on."));
    auto c = SessionCore::byId(m_sessionId);
    if (!c)
        raise(errc::NotSignedOn, QStringLiteral("The messaging session has ended."));
    // Each lookup points the worker's dialogs at this control's current parent window.
    c->worker().setDialogParent(dialogParent());
    return c;
}

} // namespace messaging
