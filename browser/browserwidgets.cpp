#include "browser/browserwidgets.h"

#include "platform/forms.h"
#include "resources/suiteart.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>

using forms::twipsRect;

namespace browserwidgets {

QFont designFont(const QString &family, double pointSize, bool bold)
{
    QFont font;
    font.setFamilies({family, QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
                      QStringLiteral("Liberation Sans")});
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QIcon icon(const char *name)
{
    return QIcon(QStringLiteral(":/images/browser/%1.png").arg(QLatin1String(name)));
}

QCursor iconPointer(const char *name)
{
    const QPixmap picture = icon(name).pixmap(32, 32);
    return QCursor(picture, 0, 0);
}

namespace {
QIcon darker(const QIcon &source, const QSize &size)
{
    QPixmap pm = source.pixmap(size);
    QPainter p(&pm);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(pm.rect(), QColor(0, 0, 0, 80));
    p.end();
    return QIcon(pm);
}
} // namespace

QPushButton *pictureButton(QWidget *parent, const char *name, const QString &tooltip, const QRect &place,
                           const QIcon &picture, bool pressedPicture)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setIcon(picture);
    const QSize iconSize(qMin(place.width() - 8, 32), qMin(place.height() - 8, 32));
    button->setIconSize(iconSize.expandedTo(QSize(16, 16)));
    button->setCursor(suiteart::suitePointer());
    button->setAutoDefault(false);
    if (pressedPicture) {
        const QIcon pressed = darker(picture, button->iconSize());
        QObject::connect(button, &QPushButton::pressed, button, [button, pressed] { button->setIcon(pressed); });
        QObject::connect(button, &QPushButton::released, button, [button, picture] { button->setIcon(picture); });
    }
    return button;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption, const QRect &place)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setCursor(suiteart::suitePointer());
    button->setAutoDefault(false);
    return button;
}

QLineEdit *textBox(QWidget *parent, const char *name, const QString &text, const QRect &place)
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(place);
    return box;
}

QFrame *frame(QWidget *parent, const char *name, const QRect &place)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(place);
    f->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return f;
}

QLabel *captionFrame(QWidget *parent, const char *frameName, const QRect &framePlace, const char *labelName,
                     const QString &caption, const QRect &labelPlace)
{
    QFrame *f = frame(parent, frameName, framePlace);
    auto *label = new QLabel(caption, f);
    label->setObjectName(QLatin1String(labelName));
    label->setGeometry(labelPlace);
    return label;
}

QFrame *rule(QWidget *parent, const char *name, int x1, int y, int x2)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    const QRect place = twipsRect(x1, y, x2 - x1, 0);
    line->setGeometry(place.x(), place.y(), place.width(), 2);
    return line;
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}

PictureBox *logoBox(QWidget *parent, const QRect &place, const QString &tooltip)
{
    auto *logo = new PictureBox(parent);
    logo->setObjectName(QStringLiteral("Picture1"));
    logo->setGeometry(place);
    logo->setPixmap(suiteart::makerLogo().scaled(place.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    logo->setToolTip(tooltip);
    logo->setAccessibleName(tooltip);
    logo->setCursor(suiteart::suitePointer());
    return logo;
}

QMenu *menu(QMenuBar *bar, const QString &caption, const char *name)
{
    QMenu *m = bar->addMenu(caption);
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
        if (!on)
            action->setChecked(true);
    });
    return action;
}

} // namespace browserwidgets
