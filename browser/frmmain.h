#pragma once
// The Open File dialog: the user types a location or picks a file, and "&Open" hands
// the text unchanged to the first view of the browser window that opened the dialog.

#include "platform/commondialog.h"
#include "platform/forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class frmMain : public QDialog, public forms::Form
{
    Q_OBJECT
public:
    // Which window's view shows the location. The multi-pane window gets it in its own
    // "Browser One" view: handing it to a hidden single-pane window would keep that
    // window loaded, unseen, with its page running.
    enum class Target { SinglePane, MultiPane };

    frmMain();

    void setTarget(Target target) { m_target = target; }
    Target target() const { return m_target; }

    void cmdSelectFile_Click();
    void cmdView_Click();
    void Command4_Click();

    QWidget *Picture1;
    QLabel *Picture2;
    QLabel *Label1;
    QLineEdit *txtFile;
    QPushButton *cmdSelectFile;
    QPushButton *cmdView;
    QPushButton *Command4;
    platform::CommonDialog dlgFileName;

protected:
    void showEvent(QShowEvent *event) override;
    // Escape acts as "&Cancel".
    void reject() override;

private:
    Target m_target = Target::SinglePane;
};
