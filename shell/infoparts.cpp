/*
 * Builds the controls of the information windows. Each builder places a widget on its parent
 * through forms::placeControl and then styles it, and headingLabel reuses textLabel.
 * favoritesFolder turns the host's resolved favorites path into the wording the help texts use.
 */
#include "shell/infoparts.h"

#include "platform/forms.h"
#include "platform/hostsystem.h"
#include "resources/suiteart.h"

#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace infoparts {

QLabel *iconPicture(QWidget *parent, const char *name, int left, int top)
{
    auto *label = forms::placeControl<QLabel>(parent, name, left, top, 480, 480);
    label->setPixmap(suiteart::suiteIcon().pixmap(32, 32));
    return label;
}

QFrame *rule(QWidget *parent, const char *name, int x1, int y1, int x2)
{
    // Only y1 sets the line's height on the window; the width is x2 - x1, so Form8's rule from 180
    // to 5280 is placed 5100 wide.
    auto *line = forms::placeControl<QFrame>(parent, name, x1, y1, x2 - x1, 0);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->resize(line->width(), 1); // a design line has no height; the drawn rule has one pixel
    return line;
}

QFrame *plainFrame(QWidget *parent, const char *name, int left, int top, int width, int height)
{
    auto *frame = forms::placeControl<QFrame>(parent, name, left, top, width, height);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    return frame;
}

QLabel *textLabel(QWidget *parent, const char *name, const QString &text, int left, int top, int width,
                  int height, bool lightBackground)
{
    auto *label = forms::placeControl<QLabel>(parent, name, left, top, width, height);
    // Plain text keeps characters such as < and & from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    if (lightBackground) {
        QPalette p = label->palette();
        // The background takes the palette's HighlightedText colour. autoFillBackground is needed
        // before a label paints its Window colour at all.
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
    // textLabel turned wrapping on; a heading is kept to one line.
    label->setWordWrap(false);
    return label;
}

QPushButton *button(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                    int height)
{
    auto *b = forms::placeControl<QPushButton>(parent, name, left, top, width, height, caption);
    // Without auto-default, a focused button in a dialog does not become the default button that
    // Enter presses.
    b->setAutoDefault(false);
    return b;
}

QString favoritesFolder()
{
    // When the host cannot resolve the path, the function returns a phrase that still reads well
    // inside a help sentence.
    if (auto path = platform::hostSystem().resolvePath(QStringLiteral("C:\\windows\\favorites")))
        return QDir::toNativeSeparators(*path);
    return QStringLiteral("the suite's favorites folder");
}

} // namespace infoparts
