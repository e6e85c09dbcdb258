#pragma once
// The multi-pane browser: six web views in a tabbed container, a left and a right
// toolbar driving the first two, command rows on three sub-browser tabs and a Tools
// tab with local shortcuts.

#include "platform/commondialog.h"
#include "platform/forms.h"

#include <QMainWindow>
#include <QPointer>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace browserwidgets {
class PictureBox;
}
namespace platform {
class WebView;
}

class Form1 : public QMainWindow, public forms::Form
{
    Q_OBJECT
public:
    Form1();
    ~Form1() override;

    void Form_Load() override;
    void releaseAtUnload() override;

    // Left pane (WebBrowser1).
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command6_Click();
    void Command7_Click();
    void Command37_Click();
    // Right pane (WebBrowser2).
    void Command15_Click();
    void Command14_Click();
    void Command13_Click();
    void Command12_Click();
    void Command11_Click();
    void Command10_Click();
    void Picture1_Click();

    // Sub-browser rows: Back, Forward, Reload, Stop, Search, Go! of WebBrowser3,
    // WebBrowser5 and WebBrowser6.
    void Command19_Click();
    void Command20_Click();
    void Command21_Click();
    void Command22_Click();
    void Command23_Click();
    void Command24_Click();
    void Command25_Click();
    void Command26_Click();
    void Command27_Click();
    void Command28_Click();
    void Command29_Click();
    void Command30_Click();
    void Command31_Click();
    void Command32_Click();
    void Command33_Click();
    void Command34_Click();
    void Command35_Click();
    void Command36_Click();

    // Tools tab.
    void Command8_Click();
    void Command9_Click();
    void Command16_Click();
    void Command17_Click();
    void Command18_Click();
    void Command5_Click();

    // File, View, Go ▸ Left Pane and Right Pane.
    void open_Click();
    void print_Click();
    void psetup_Click();
    void menu1a_Click();
    void Menu3a_Click();
    void Menu4aa_Click();
    void Menu4ab_Click();
    void Menu4ac_Click();
    void Menu4ad_Click();
    void Menu4ae_Click();
    void Menu4af_Click();
    void Menu4ba_Click();
    void Menu4bb_Click();
    void Menu4bc_Click();
    void Menu4bd_Click();
    void Menu4be_Click();
    void Menu4bf_Click();

    // Aurevo and Help.
    void pho1_Click();
    void pho2_Click();
    void pho3_Click();
    void menu2a_Click();
    void locsys2_Click();
    void cusfeats_Click();
    void menu2b_Click();

    // Toolbars.
    QPushButton *Command1, *Command2, *Command3, *Command4, *Command6, *Command37;
    QPushButton *Command15, *Command14, *Command13, *Command12, *Command11;
    QFrame *Line1, *Line2;
    QLabel *Label1, *Label2;
    QLineEdit *Text1, *Text2;
    QPushButton *Command7, *Command10;
    browserwidgets::PictureBox *Picture1;

    QTabWidget *SSTab1;
    // Sub-browser rows: Back, Forward, Reload, Stop, Search, Go!.
    QPushButton *Command19, *Command20, *Command21, *Command22, *Command23, *Command24;
    QPushButton *Command25, *Command26, *Command27, *Command28, *Command29, *Command30;
    QPushButton *Command31, *Command32, *Command33, *Command34, *Command35, *Command36;
    QLineEdit *Text4, *Text5, *Text6;

    // Tools tab.
    QComboBox *Drive1;
    QPushButton *Command8, *Command9, *Command16, *Command17, *Command18, *Command5;
    QLineEdit *Text3;

    // Gone once the window has unloaded (their pages are stopped and freed at once).
    QPointer<platform::WebView> WebBrowser1, WebBrowser2, WebBrowser3, WebBrowser4, WebBrowser5, WebBrowser6;
    platform::CommonDialog CommonDialog1;

private:
    void buildPanes(QWidget *client);
    void buildTabs(QWidget *client);
    void buildTools(QWidget *page);
    void buildMenus();
    QList<platform::WebView *> views() const;
    int m_tabStrip = 0; // pixels the container's tab row takes above its pages
};
