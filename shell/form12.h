#pragma once
// The launcher: the suite's first window. Offers the two browser layouts, the mail
// tool and quitting; "&Continue..." carries out the chosen one.

#include "platform/forms.h"

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;

class Form12 : public QWidget, public forms::Form
{
    Q_OBJECT
public:
    Form12();

    void Form_Load() override;

    void Option1_Click();
    void Option2_Click();
    void Option3_Click();
    void Option4_Click();
    void Command1_Click();

    QLabel *Image1;
    QFrame *Frame1;
    QLabel *Label1;
    QRadioButton *Option1;
    QRadioButton *Option2;
    QRadioButton *Option3;
    QRadioButton *Option4;
    QPushButton *Command1;
};
