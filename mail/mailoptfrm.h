#pragma once
// The mail options dialog: the session's settings (page 1, general) and the
// program's return-receipt option (page 2, message). Shown modally by its opener
// after it has set Module1::OptionsPage.

#include "platform/forms.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class MailOptFrm : public QDialog, public forms::Form
{
    Q_OBJECT
public:
    MailOptFrm();

    void Form_Load() override;
    void OkBt_Click();
    void CancelBt_Click();
    void ShowOptionsPage(QFrame *page);

    QFrame *GeneralOption;
    QCheckBox *SendMapiDLG;
    QCheckBox *DownLoad;
    QCheckBox *NewSess;
    QCheckBox *LogonUI;
    QLabel *Label1;
    QLineEdit *UserName;
    QLabel *Label2;
    QLineEdit *MailPassWord;
    QLabel *Image1;
    QFrame *MessageOption;
    QCheckBox *retRecip;
    QPushButton *OkBt;
    QPushButton *CancelBt;

    // Esc comes here: it cancels.
    void reject() override { CancelBt_Click(); }
    void accept() override { OkBt_Click(); }
};
