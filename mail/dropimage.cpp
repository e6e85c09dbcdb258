#include "mail/dropimage.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

DropImage::DropImage(QWidget *parent) : QLabel(parent) { setAcceptDrops(true); }

void DropImage::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kMimeType)))
        event->acceptProposedAction();
}

void DropImage::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(QLatin1String(kMimeType)))
        event->acceptProposedAction();
}

void DropImage::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(kMimeType)))
        return;
    event->acceptProposedAction();
    emit dropped();
}
