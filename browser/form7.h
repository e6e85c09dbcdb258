#pragma once
// The single-pane browser: one web view under a row of address boxes and toolbar
// buttons, with the menu bar that reaches the rest of the suite.

#include "platform/commondialog.h"
#include "platform/forms.h"

#include <QMainWindow>
#include <QPointer>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
namespace browserwidgets {
class PictureBox;
}
namespace platform {
class WebView;
}

class Form7 : public QMainWindow, public forms::Form
{
    Q_OBJECT
public:
    Form7();
    ~Form7() override;

    void Form_Load() override;
    void releaseAtUnload() override;

    // Toolbar and logo.
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command6_Click();
    void Command7_Click();
    void Picture1_Click();

    // File, View and Go ▸ Browser.
    void Open_Click();
    void print_Click();
    void psetup_Click();
    void Menu1a_Click();
    void Menu2a_Click();
    void Menu3aa_Click();
    void Menu3ab_Click();
    void Menu3ac_Click();
    void Menu3ad_Click();
    void Menu3ae_Click();
    void Menu3af_Click();

    // Aurevo and Help.
    void pho1_Click();
    void pho2_Click();
    void pho3_Click();
    void Menu5a_Click();
    void locsysfea_Click();
    void cusfeat_Click();
    void Menu5b_Click();

    QFrame *Line1;
    QFrame *Frame2;
    QLabel *Label1;
    QLineEdit *Text1;
    QPushButton *Command7;
    QLineEdit *Text3;
    QPushButton *Command17;
    QPushButton *Command1;
    QPushButton *Command2;
    QPushButton *Command3;
    QPushButton *Command4;
    QPushButton *Command6;
    browserwidgets::PictureBox *Picture1;
    QFrame *Frame1;
    // Gone once the window has unloaded (its page is stopped and freed at once).
    QPointer<platform::WebView> WebBrowser1;
    QLineEdit *Text2;
    platform::CommonDialog CommonDialog1;

private:
    void buildMenus();
};
