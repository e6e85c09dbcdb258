#pragma once
// Shared by the messaging tests: a signed-on pair of controls over the in-memory
// engine, and a way to act on a modal dialog once it is up.

#include "support/fakemailengine.h"
#include "platform/messaging.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <gtest/gtest.h>

namespace msgtest {

inline QWidget *visibleTopLevel(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == objectName && w->isVisible())
            return w;
    return nullptr;
}

// Runs action on the dialog as soon as it is visible (polling from the event loop
// that the dialog's own modal loop keeps running). Gives up after about 20 s.
inline void whenVisible(const QString &objectName, std::function<void(QWidget *)> action, int triesLeft = 1000)
{
    QTimer::singleShot(20, [=] {
        if (QWidget *w = visibleTopLevel(objectName))
            action(w);
        else if (triesLeft > 0)
            whenVisible(objectName, action, triesLeft - 1);
    });
}

template <class F> int errorNumberOf(F &&f)
{
    try {
        f();
    } catch (const platform::Error &e) {
        return e.Number();
    }
    return 0;
}

struct SignedOn
{
    fakes::FakeMailbox box;
    platform::MapiSession session;
    platform::MapiMessages messages;

    void signOn()
    {
        session.setAction(platform::MapiSession::SignOn);
        messages.setSessionID(session.SessionID());
    }
};

} // namespace msgtest
