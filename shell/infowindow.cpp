/*
 * Gives each information window its name, caption, suite icon and frame kind, then places it.
 * ButtonOnly windows get no close control and a fixed size, and they are refused when the frame's
 * control menu tries to unload them.
 */
#include "shell/infowindow.h"

#include "resources/suiteart.h"

#include <QGuiApplication>
#include <QScreen>

InfoWindow::InfoWindow(const char *name, const QString &caption, Frame frame)
    : QWidget(nullptr, frame == Frame::ButtonOnly
                           ? Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           : Qt::Window),
      forms::Form(this), m_frame(frame)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setWindowIcon(suiteart::suiteIcon());
}

bool InfoWindow::Form_QueryUnload(forms::UnloadMode mode)
{
    // Only a ButtonOnly window closed from its control menu gets false; every other mode and frame
    // gets true.
    return !(m_frame == Frame::ButtonOnly && mode == forms::UnloadMode::FormControlMenu);
}

void InfoWindow::placeAt(int left, int top, int width, int height)
{
    const QRect r = forms::twipsRect(left, top, width, height);
    if (m_frame == Frame::ButtonOnly)
        setFixedSize(r.size());
    else
        resize(r.size());
    move(r.topLeft());
}

void InfoWindow::placeClientAt(int left, int top, int width, int height)
{
    const QRect r = forms::twipsRect(left, top, width, height);
    if (m_frame == Frame::ButtonOnly)
        setFixedSize(r.size());
    // A top-level window's geometry is its client area; move() would place the frame.
    setGeometry(r);
}

void InfoWindow::centreWithSize(int width, int height)
{
    // The size is fixed for both frame kinds. With no primary screen the window keeps its
    // position.
    setFixedSize(forms::twipsSize(width, height));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}
