#pragma once
// Builders for the controls both browser windows place at their design places:
// picture buttons, push buttons, text boxes, captioned frames, the logo box and
// menu items with their names.

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <functional>

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QMenuBar;

namespace browserwidgets {

// A font of the design's family; where the host lacks it, narrow sans fonts of about
// its metrics stand in, so the designed texts fit their places.
QFont designFont(const QString &family, double pointSize, bool bold = false);

// A picture from resources/images/browser.
QIcon icon(const char *name);
// A mouse pointer made from one of those pictures.
QCursor iconPointer(const char *name);

// A button that shows a picture and a tooltip; the tooltip is also its accessible
// name, so screen readers can name it. With a pressed picture the button shows a
// darker copy of its icon while held down.
QPushButton *pictureButton(QWidget *parent, const char *name, const QString &tooltip, const QRect &place,
                           const QIcon &picture, bool pressedPicture = false);
// A push button with a caption, the suite's pointer and no default behaviour.
QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption, const QRect &place);
QLineEdit *textBox(QWidget *parent, const char *name, const QString &text, const QRect &place);
QFrame *frame(QWidget *parent, const char *name, const QRect &place);
// A frame holding a label, like the "Go To:" caption beside the URL boxes.
QLabel *captionFrame(QWidget *parent, const char *frameName, const QRect &framePlace, const char *labelName,
                     const QString &caption, const QRect &labelPlace);
// A horizontal rule from (x1, y) to (x2, y), in twips.
QFrame *rule(QWidget *parent, const char *name, int x1, int y, int x2);

// A picture box that acts on a click: the maker's logo.
class PictureBox : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();
protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
private:
    bool m_pressed = false;
};
PictureBox *logoBox(QWidget *parent, const QRect &place, const QString &tooltip);

QMenu *menu(QMenuBar *bar, const QString &caption, const char *name = nullptr);
QMenu *subMenu(QMenu *parent, const QString &caption, const char *name);
// A menu item with its design name as object name; the handler runs on trigger.
QAction *item(QMenu *menu, const QString &caption, const char *name, QObject *context,
              std::function<void()> handler = {});
// A check-marked item that names the window's own layout and does nothing.
QAction *checkedItem(QMenu *menu, const QString &caption, const char *name);

} // namespace browserwidgets
