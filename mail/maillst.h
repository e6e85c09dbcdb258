#pragma once
// The message list window: a child window of Maildesk with one line per inbox
// message. A line's number is the message's index in MapiMess.

#include "mail/autosizelabel.h"
#include "mail/messagelistbox.h"
#include "platform/forms.h"

#include <QMdiSubWindow>

class DropImage;
class LinePanel;

class MailLst : public QMdiSubWindow, public forms::Form
{
    Q_OBJECT
public:
    MailLst();

    void Form_Load() override;
    bool Form_QueryUnload(forms::UnloadMode mode) override;

    void Form_Resize();
    void Tools_Resize();
    // Runs on every change of the current line, by the user or by code.
    void MList_Click();
    void MList_DBLClick();
    // Enter (13) acts as a double-click; returns true when the key was taken.
    bool MList_KeyPress(int keyAscii);
    void MList_MouseDown(const QPoint &pos);
    void MList_MouseMove(Qt::MouseButtons buttons, const QPoint &pos);
    void Trash_DragDrop();
    void PrtImage_DragDrop();

    // The integer each line carries: -1 while a viewer shows its message, else 0.
    int ItemData(int line) const;
    void setItemData(int line, int value);

    // The window's icon: the new-mail or the no-new-mail picture.
    void showNewMailIcon(bool newMail);
    bool showsNewMailIcon() const { return m_newMailIcon; }

    QWidget *content = nullptr;
    AutoSizeLabel *Headings = nullptr;
    MessageListBox *MList = nullptr;
    LinePanel *Tools = nullptr;
    DropImage *Trash = nullptr;
    DropImage *PrtImage = nullptr;
    QLabel *NewMail = nullptr;
    QLabel *nonew = nullptr;
    int DragStartX = 0;
    int DragStartY = 0;

    // How many drags the list has started (a shaky click must start none).
    int dragsStarted() const { return m_dragsStarted; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutTools();

    int m_line1[2];
    int m_dragsStarted = 0;
    bool m_newMailIcon = false;
};
