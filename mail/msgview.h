#pragma once
// The message viewer: a child window of Maildesk that shows one received message
// (sender, date, To, Cc, subject, body) and, when it has any, its attachments in a
// strip at the bottom. Several can be open; each keeps the list index of its
// message in its Tag ("-1": no listed message).

#include "mail/autosizelabel.h"
#include "platform/forms.h"

#include <QMdiSubWindow>

class LinePanel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

class MsgView : public QMdiSubWindow, public forms::Form
{
    Q_OBJECT
public:
    MsgView();

    void Form_Load() override;
    void Form_Unload() override;

    void Form_Resize();
    void Form_Activate();
    void Picture1_Resize();
    void AttachWin_Resize();
    void aList_DblClick();
    // The typed character is discarded (set to 0): the fields cannot be changed.
    void txtFrom_KeyPress(int &keyAscii) { keyAscii = 0; }
    void txtDate_KeyPress(int &keyAscii) { keyAscii = 0; }
    void txtTo_KeyPress(int &keyAscii) { keyAscii = 0; }
    void txtcc_KeyPress(int &keyAscii) { keyAscii = 0; }
    void txtsubject_KeyPress(int &keyAscii) { keyAscii = 0; }
    void txtNoteText_KeyPress(int &keyAscii) { keyAscii = 0; }

    // The service's identity of the message shown (empty: none), so the viewer finds
    // its message again after the list is rebuilt.
    QString messageId() const { return m_messageId; }
    void setMessageId(const QString &id) { m_messageId = id; }

    // The line controls of the header panel, in pixels.
    QLine TopLine() const;
    QLine LeftLine() const;
    QLine BottomLine() const;
    QLine RightLine() const;

    QWidget *content = nullptr;
    LinePanel *Picture1 = nullptr;
    AutoSizeLabel *Label1 = nullptr;
    AutoSizeLabel *Label2 = nullptr;
    AutoSizeLabel *Label3 = nullptr;
    AutoSizeLabel *Label4 = nullptr;
    AutoSizeLabel *Label5 = nullptr;
    QLineEdit *txtFrom = nullptr;
    QLineEdit *txtDate = nullptr;
    QLineEdit *txtTo = nullptr;
    QLineEdit *txtcc = nullptr;
    QLineEdit *txtsubject = nullptr;
    QPlainTextEdit *txtNoteText = nullptr;
    QWidget *AttachWin = nullptr;
    AutoSizeLabel *Label6 = nullptr;
    AutoSizeLabel *NumAtt = nullptr;
    QListWidget *aList = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPanels();

    int m_topLine = 0;
    int m_leftLine = 0;
    int m_bottomLine = 0;
    int m_rightLine = 0;
    QString m_messageId;
};
