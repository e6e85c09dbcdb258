/*
 * Helpers that the browser windows use to build controls at design coordinates through
 * forms::placeControl and twipsRect. They cover buttons, framed captions, rules, web views and a
 * clickable logo box. Icons are read once as PNG and cached for the application's life. Menus and
 * menu items get object names, and items get handlers tied to a context object's lifetime.
 */
#include "browser/browserwidgets.h"

#include "platform/forms.h"
#include "platform/webview.h"
#include "resources/suiteart.h"

#include <QAction>
#include <QFrame>
#include <QHash>
#include <QImageReader>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>

namespace browserwidgets {

QFont designFont(const QString &family, double pointSize, bool bold)
{
    QFont font;
    // The first family is the one asked for; the narrow and condensed families follow as fallbacks
    // where it is missing.
    font.setFamilies({family, QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("Liberation Sans")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QIcon icon(const char *name)
{
    // Read once per name, as PNG outright: a QIcon made from a file name reads the
    // file at once with the format guessed, which loads every image format plugin
    // (some with libraries of their own) while the window is being made. The two
    // browser windows share the icons; they go with the application.
    static QHash<QByteArray, QIcon> icons;
    // The clear routine is registered only on the first call, because operator[] below makes the
    // cache non-empty. It drops the icons when the application is torn down.
    if (icons.isEmpty())
        qAddPostRoutine([] { icons.clear(); });
    // operator[] inserts a null icon for a new name. If reading fails, it stays null and the next
    // call tries the file again.
    QIcon &cached = icons[QByteArray(name)];
    if (cached.isNull()) {
        QImageReader reader(QStringLiteral(":/images/browser/%1.png").arg(QLatin1String(name)), "png");
        reader.setAutoDetectImageFormat(false);
        cached = QIcon(QPixmap::fromImage(reader.read()));
    }
    return cached;
}

QCursor iconPointer(const char *name)
{
    const QPixmap picture = icon(name).pixmap(32, 32);
    // The cursor's hot spot is the picture's top-left corner.
    return QCursor(picture, 0, 0);
}

namespace {
QIcon darker(const QIcon &source, const QSize &size)
{
    QPixmap pm = source.pixmap(size);
    QPainter p(&pm);
    // SourceAtop darkens only where the picture already has pixels, so transparent areas stay
    // clear.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(pm.rect(), QColor(0, 0, 0, 80));
    p.end();
    return QIcon(pm);
}
} // namespace

QPushButton *pictureButton(QWidget *parent, const char *name, int left, int top, int width, int height,
                           const QString &tooltip, const QIcon &picture, bool pressedPicture)
{
    auto *button = forms::placeControl<QPushButton>(parent, name, left, top, width, height);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(picture);
    // The icon gets an 8-pixel margin, is capped at 32 and is never below 16. A 40×24 button gives
    // 32×16; a 20×20 button gives 12×12, which is raised to 16×16.
    const QSize iconSize(qMin(button->width() - 8, 32), qMin(button->height() - 8, 32));
    button->setIconSize(iconSize.expandedTo(QSize(16, 16)));
    button->setCursor(suiteart::suitePointer());
    // Without autoDefault, a focused button does not become the default button that Enter presses.
    button->setAutoDefault(false);
    if (pressedPicture) {
        const QIcon pressed = darker(picture, button->iconSize());
        // The lambdas hold their own copies of both icons, swapping to the darker one while the
        // button is held down.
        QObject::connect(button, &QPushButton::pressed, button, [button, pressed] { button->setIcon(pressed); });
        QObject::connect(button, &QPushButton::released, button, [button, picture] { button->setIcon(picture); });
    }
    return button;
}

QPushButton *pushButton(QWidget *parent, const char *name, int left, int top, int width, int height,
                        const QString &caption)
{
    auto *button = forms::placeControl<QPushButton>(parent, name, left, top, width, height, caption);
    button->setCursor(suiteart::suitePointer());
    button->setAutoDefault(false);
    return button;
}

QFrame *frame(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *f = forms::placeControl<QFrame>(parent, name, left, top, width, height);
    f->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return f;
}

QLabel *captionFrame(QWidget *parent, const char *frameName, int left, int top, int width, int height,
                     const char *labelName, const QString &caption, int labelLeft, int labelTop, int labelWidth,
                     int labelHeight)
{
    QFrame *f = frame(parent, frameName, left, top, width, height);
    return forms::placeControl<QLabel>(f, labelName, labelLeft, labelTop, labelWidth, labelHeight, caption);
}

QFrame *rule(QWidget *parent, const char *name, int x1, int y, int x2)
{
    auto *line = forms::placeControl<QFrame>(parent, name, x1, y, x2 - x1, 0);
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    line->resize(line->width(), 2); // a design line has no height; the drawn rule has two pixels
    return line;
}

platform::WebView *webView(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    platform::WebView *view = platform::createWebView(parent);
    view->setObjectName(QLatin1String(name));
    // twipsRect converts the design coordinates to the widget geometry, as placeControl does for
    // the other controls.
    view->setGeometry(forms::twipsRect(left, top, width, height));
    return view;
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs a left press and a left release, with the release inside the box. Dragging out
    // before releasing cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Cleared before the base handler, so a later release without its own press cannot click.
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

PictureBox *logoBox(QWidget *parent, int left, int top, int width, int height, const QString &tooltip)
{
    auto *logo = forms::placeControl<PictureBox>(parent, "Picture1", left, top, width, height);
    // The logo is scaled to fit the box with its proportions kept, then centred.
    logo->setPixmap(suiteart::makerLogo().scaled(logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    logo->setToolTip(tooltip);
    logo->setAccessibleName(tooltip);
    logo->setCursor(suiteart::suitePointer());
    return logo;
}

QMenu *menu(QMenuBar *bar, const QString &caption, const char *name)
{
    QMenu *m = bar->addMenu(caption);
    // Top-level menus may go unnamed, but subMenu always names its menu and so needs a non-null
    // name.
    if (name)
        m->setObjectName(QLatin1String(name));
    return m;
}

QMenu *subMenu(QMenu *parent, const QString &caption, const char *name)
{
    QMenu *m = parent->addMenu(caption);
    m->setObjectName(QLatin1String(name));
    return m;
}

QAction *item(QMenu *menu, const QString &caption, const char *name, QObject *context, std::function<void()> handler)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    // An empty handler leaves the item unconnected. A given one runs only while context exists,
    // because the connection ends with it.
    if (handler)
        QObject::connect(action, &QAction::triggered, context, [h = std::move(handler)] { h(); });
    return action;
}

QAction *checkedItem(QMenu *menu, const QString &caption, const char *name)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(true);
    action->setChecked(true);
    // The mark names the window's own layout; choosing it changes nothing.
    QObject::connect(action, &QAction::toggled, action, [action](bool on) {
        // Any uncheck is undone at once, so the mark always stays set.
        if (!on)
            action->setChecked(true);
    });
    return action;
}

} // namespace browserwidgets
