#pragma once
// The controls the information windows build with more than a place: icon pictures,
// rules, sunken frames, wrapped text labels (on a light background), headings and a
// closing button. Each is placed through forms::placeControl.

#include <QString>

class QFrame;
class QLabel;
class QPushButton;
class QWidget;

namespace infoparts {

QLabel *iconPicture(QWidget *parent, const char *name, int left, int top);
// A rule from (x1, y1) to (x2, y2), horizontal as all of ours are.
QFrame *rule(QWidget *parent, const char *name, int x1, int y1, int x2);
QFrame *plainFrame(QWidget *parent, const char *name, int left, int top, int width, int height);
// A label whose text wraps inside its rectangle; blanks in the text are kept.
QLabel *textLabel(QWidget *parent, const char *name, const QString &text, int left, int top, int width,
                  int height, bool lightBackground = false);
QLabel *headingLabel(QWidget *parent, const char *name, const QString &text, const QString &family,
                     double pointSize, int left, int top, int width, int height);
QPushButton *button(QWidget *parent, const char *name, const QString &caption, int left, int top, int width,
                    int height);

// The suite's favorites folder on this host, as the help texts name it.
QString favoritesFolder();

} // namespace infoparts
