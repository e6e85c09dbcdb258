#pragma once
// The composer: a child window of Maildesk that edits one outgoing message (To, Cc,
// subject, body) with a toolbar for Send, Check Names, Attach a File, Options and
// Address. Several can be open at once; each keeps its own recipients' addresses and
// its own attachments, and writes them into a fresh compose buffer when it sends.

#include "mail/recipients.h"
#include "platform/forms.h"

#include <QMdiSubWindow>

class AutoSizeLabel;
class LinePanel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class NewMsg : public QMdiSubWindow, public forms::Form
{
    Q_OBJECT
public:
    NewMsg();

    void Form_Load() override;

    void Form_Resize();
    void Form_Activate();
    void Picture1_Resize();
    void Picture2_Resize();
    void Send_Click();
    void ChkNames_Click();
    void Attach_Click();
    void CompOpt_Click();
    void CompAdd_Click();

    // An attachment of this composer, as it goes into the compose buffer.
    struct OwnAttachment
    {
        QString name;
        QString path;
        int position = 0;
        int type = 0;
    };
    const QList<OwnAttachment> &attachments() const { return m_attachments; }
    // Takes over the compose buffer's attachments (a forward's). A forwarded file that
    // the buffer carries without a path is read from the answered message
    // `answeredIndex`, which the service keeps as a file of its own.
    void adoptAttachments(int answeredIndex);

    // The addresses of the names written into the boxes from a message.
    const QList<Module1::KnownAddress> &knownAddresses() const { return m_known; }
    void setKnownAddresses(const QList<Module1::KnownAddress> &known) { m_known = known; }

    // The line controls, in pixels.
    QLine Line2() const;
    QLine TopLine2() const;
    QLine TopLine(int index) const;
    QLine LeftLine() const;

    QWidget *content = nullptr;
    LinePanel *Picture2 = nullptr;
    QPushButton *Send = nullptr;
    QPushButton *ChkNames = nullptr;
    QPushButton *Attach = nullptr;
    QPushButton *CompOpt = nullptr;
    QPushButton *CompAdd = nullptr;
    LinePanel *Picture1 = nullptr;
    AutoSizeLabel *Label3 = nullptr;
    AutoSizeLabel *Label4 = nullptr;
    AutoSizeLabel *Label5 = nullptr;
    QLineEdit *txtTo = nullptr;
    QLineEdit *txtcc = nullptr;
    QLineEdit *txtsubject = nullptr;
    QPlainTextEdit *txtNoteText = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layoutPanels();
    // Writes this composer's message into a fresh compose buffer and sends it.
    void sendOwnMessage();

    int m_line2 = 0;
    int m_topLine2 = 0;
    int m_topLine[2] = {0, 0};
    int m_leftLine = 0;
    QList<OwnAttachment> m_attachments;
    QList<Module1::KnownAddress> m_known;
};
