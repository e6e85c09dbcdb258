#pragma once
// The mail tool's main window: a multiple-document window holding the message list,
// the viewers and the composers, with the toolbar, the status bar (message count,
// unread count, clock) and the mail menus. It owns the two messaging controls.

#include "mail/autosizelabel.h"
#include "platform/forms.h"

#include <QMainWindow>

#include <memory>

class LinePanel;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QPushButton;
class QTimer;

namespace platform {
class CommonDialog;
class MapiSession;
class MapiMessages;
} // namespace platform

class Maildesk : public QMainWindow, public forms::Form
{
    Q_OBJECT
public:
    Maildesk();
    ~Maildesk() override;

    void Form_Load() override { MDIForm_Load(); }
    bool Form_QueryUnload(forms::UnloadMode mode) override;
    void Form_Unload() override;

    void MDIForm_Load();
    void Timer1_Timer();
    void Picture1_Resize();
    void Picture2_Resize();
    void wa_Click(int index);
    void DispTools_Click();
    void Exit_Click();
    void About_Click();
    void MailOpts_Click();
    void Logon_Click();
    void logoff_Click();
    void rMsgList_Click();
    void pho1_Click();
    void pho2_Click();
    void pho3_Click();
    // Compose, reply, reply all and forward (reply.cpp); the address book (newmsg.cpp).
    void SendCtl_Click(int index);
    void Delete_Click();
    void Previous_Click();
    void Next_Click();
    void EditDelete_Click();
    void PrintMessage_Click();
    void PrSetup_Click();
    void FontScreen_Click();
    void FontPrt_Click();
    void ShowAB_Click();

    // What the commands' enabled states follow. The mail routines change it and then
    // call updateMenus(), which alone enables and disables the commands.
    struct CommandState
    {
        bool online = false; // from a successful sign-on to the sign-off
        // Delete, Next and Previous: enabled by the list building; Next and Previous
        // then follow the list's current line (followListLine). Off while offline.
        bool canDelete = false;
        bool canNext = false;
        bool canPrevious = false;
    };
    CommandState commands;
    void updateMenus();
    // A list building: Delete, Next and Previous all on, even on line 0.
    void listBuilt();
    // The list's current line became `line` of `count` (-1: none). The first line turns
    // Previous off, the last turns Next off, each keeping the other as it was; a line
    // between turns both on.
    void followListLine(int line, int count);

    // True while the window unloads: its child windows then close whatever state.
    bool isClosingDown() const { return m_closingDown; }
    // The area's inner height in twips (ScaleHeight of the multiple-document area).
    int innerHeightTwips() const;

    // SendCtl(6) to SendCtl(9).
    QPushButton *SendCtl(int index) const;

    // Line controls of the status bar, in pixels.
    QLine TopLine2(int index) const;
    QLine MsgBoxLine(int index) const;
    QLine MsgBoxSide(int index) const;
    QLine TimeBoxLine(int index) const;
    QLine TimeBoxSide(int index) const;

    QMdiArea *mdiArea;
    LinePanel *Picture2;
    QWidget *Picture3;
    LinePanel *Picture1;
    QPushButton *Delete;
    QPushButton *Previous;
    QPushButton *Next;
    QTimer *Timer1;
    platform::MapiSession *MapiSess;
    platform::MapiMessages *MapiMess;
    // Shared by the composer's attach command, printing and the font commands.
    std::unique_ptr<platform::CommonDialog> CMDialog1;
    AutoSizeLabel *MsgCountLbl;
    QLabel *UnreadLbl;
    AutoSizeLabel *TimeLbl;

    QMenu *mnuFile;
    QMenu *mnuEdit;
    QMenu *mnuMail;
    QMenu *mnuOptions;
    QMenu *mnuFonts;
    QMenu *mnuAddress;
    QMenu *mnuWindow;
    QMenu *mnuAurevo;
    QMenu *mnuHelp;
    QAction *PrintMessage;
    QAction *PrSetup;
    QAction *Exit;
    QAction *EditDelete;
    QAction *Logon;
    QAction *LogOff;
    QAction *rMsgList;
    QAction *MailOpts;
    QAction *FontScreen;
    QAction *FontPrt;
    QAction *DispTools;
    QAction *ShowAB;
    QAction *wa[4];
    QAction *pho1;
    QAction *pho2;
    QAction *pho3;
    QAction *About;

private:
    void buildToolbar();
    void buildHolder();
    void buildStatusBar();
    void buildMenus();
    void fillWindowList();
    void tileStacked(bool horizontally);
    void arrangeIcons();
    void updateTimeLabel();

    QPushButton *m_sendCtl[4];
    int m_topLine2[2];
    int m_msgBoxLine[2];
    int m_msgBoxSide[2];
    int m_timeBoxLine[2];
    int m_timeBoxSide[2];
    QList<QAction *> m_windowListActions;
    bool m_closingDown = false;
};
