#pragma once
// The controls both browser windows build with more than a place: picture buttons,
// push buttons with the suite's pointer, sunken frames, captioned frames, rules, the
// logo box, and menu items with their names. Each is placed through
// forms::placeControl (parent, design name, twips rectangle, caption); plain
// controls are placed with placeControl itself.

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include <functional>

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
namespace platform {
class WebView;
}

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
QPushButton *pictureButton(QWidget *parent, const char *name, int left, int top, int width, int height,
                           const QString &tooltip, const QIcon &picture, bool pressedPicture = false);
// A push button with a caption, the suite's pointer and no default behaviour.
QPushButton *pushButton(QWidget *parent, const char *name, int left, int top, int width, int height,
                        const QString &caption);
// A sunken frame.
QFrame *frame(QWidget *parent, const char *name, int left, int top, int width, int height);
// A frame holding a label, like the "Go To:" caption beside the URL boxes; the
// label's place is inside the frame.
QLabel *captionFrame(QWidget *parent, const char *frameName, int left, int top, int width, int height,
                     const char *labelName, const QString &caption, int labelLeft, int labelTop, int labelWidth,
                     int labelHeight);
// A horizontal rule from (x1, y) to (x2, y), in twips.
QFrame *rule(QWidget *parent, const char *name, int x1, int y, int x2);

// A web view from the installed factory (so not made by forms::placeControl), at its
// design place.
platform::WebView *webView(QWidget *parent, const char *name, int left, int top, int width, int height);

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
// The logo box `Picture1`.
PictureBox *logoBox(QWidget *parent, int left, int top, int width, int height, const QString &tooltip);

QMenu *menu(QMenuBar *bar, const QString &caption, const char *name = nullptr);
QMenu *subMenu(QMenu *parent, const QString &caption, const char *name);
// A menu item with its design name as object name; the handler runs on trigger.
QAction *item(QMenu *menu, const QString &caption, const char *name, QObject *context,
              std::function<void()> handler = {});
// A check-marked item that names the window's own layout and does nothing.
QAction *checkedItem(QMenu *menu, const QString &caption, const char *name);

} // namespace browserwidgets
