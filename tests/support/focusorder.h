#pragma once
// The widgets that Tab visits, in order, starting from `start`.

#include <QList>
#include <QWidget>

inline QList<QWidget *> tabOrderFrom(QWidget *start)
{
    QList<QWidget *> order;
    QWidget *w = start;
    do {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled())
            order << w;
        w = w->nextInFocusChain();
    } while (w && w != start);
    return order;
}
