#pragma once
// The common shape of the information windows: fixed texts, one button that unloads
// the window, and whether the frame may close it too.

#include "platform/forms.h"

#include <QWidget>

class InfoWindow : public QWidget, public forms::Form
{
    Q_OBJECT
public:
    enum class Frame {
        Closable, // ordinary sizable window with control box
        ButtonOnly // no control box: its button is the only way out
    };
    InfoWindow(const char *name, const QString &caption, Frame frame);

    bool Form_QueryUnload(forms::UnloadMode mode) override;

protected:
    // The window frame at (left, top), the window `width` x `height`.
    void placeAt(int left, int top, int width, int height);
    // The client area at (left, top) on the screen, `width` x `height`.
    void placeClientAt(int left, int top, int width, int height);
    void centreWithSize(int width, int height);

private:
    Frame m_frame;
};
