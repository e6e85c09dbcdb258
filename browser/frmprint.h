#pragma once
// "Printing Directions": tells the user that a page is printed with CTRL+P from the
// page itself. It has no close box; "&OK" is the only way out.

#include "platform/forms.h"

#include <QWidget>

class QLabel;
class QPushButton;

class frmPrint : public QWidget, public forms::Form
{
    Q_OBJECT
public:
    frmPrint();

    // The frame cannot close the window.
    bool Form_QueryUnload(forms::UnloadMode mode) override;

    void Command1_Click();

    QLabel *Image1;
    QLabel *Label2;
    QLabel *Label1;
    QPushButton *Command1;
};
