#include "shell/infoparts.h"

#include "platform/forms.h"
#include "platform/hostsystem.h"
#include "resources/suiteart.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

using forms::twips;
using forms::twipsRect;

namespace infoparts {

QLabel *iconPicture(QWidget *parent, const char *name, int left, int top)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(twipsRect(left, top, 480, 480));
    label->setPixmap(suiteart::suiteIcon().pixmap(32, 32));
    return label;
}

QFrame *rule(QWidget *parent, const char *name, int x1, int y1, int x2)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setGeometry(twips(x1), twips(y1), twips(x2) - twips(x1), 1);
    return line;
}

QFrame *plainFrame(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setGeometry(twipsRect(left, top, width, height));
    return frame;
}

QLabel *textLabel(QWidget *parent, const char *name, const QString &text, int left, int top, int width,
                  int height, bool lightBackground)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(twipsRect(left, top, width, height));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    if (lightBackground) {
        QPalette p = label->palette();
        p.setColor(QPalette::Window, p.color(QPalette::HighlightedText));
        label->setPalette(p);
        label->setAutoFillBackground(true);
    }
    return label;
}

QLabel *headingLabel(QWidget *parent, const char *name, const QString &text, const QString &family,
                     double pointSize, int left, int top, int width, int height)
{
    QLabel *label = textLabel(parent, name, text, left, top, width, height);
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(true);
    label->setFont(font);
    label->setWordWrap(false);
    return label;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                    int height)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(twipsRect(left, top, width, height));
    b->setAutoDefault(false);
    return b;
}

QString favoritesFolder()
{
    if (auto path = platform::hostSystem().resolvePath(QStringLiteral("C:\\windows\\favorites")))
        return QDir::toNativeSeparators(*path);
    return QStringLiteral("the suite's favorites folder");
}

} // namespace infoparts
