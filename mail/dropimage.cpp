/*
 * Takes a drop only when it comes from the widget given to setDragSource and carries kMimeType.
 * Enter, move and drop each run that test, and only a drop that passes emits dropped.
 */
#include "mail/dropimage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

DropImage::DropImage(QWidget *parent) : QLabel(parent) { setAcceptDrops(true); }

bool DropImage::accepts(const QMimeData *data, const QObject *source) const
{
    // A source widget that has since been destroyed leaves m_source null, and then every drop is
    // refused.
    return m_source && source == m_source && data && data->hasFormat(QLatin1String(kMimeType));
}

void DropImage::dragEnterEvent(QDragEnterEvent *event)
{
    if (accepts(event->mimeData(), event->source()))
        event->acceptProposedAction();
}

void DropImage::dragMoveEvent(QDragMoveEvent *event)
{
    if (accepts(event->mimeData(), event->source()))
        event->acceptProposedAction();
}

void DropImage::dropEvent(QDropEvent *event)
{
    if (!accepts(event->mimeData(), event->source()))
        return;
    event->acceptProposedAction();
    emit dropped();
}
