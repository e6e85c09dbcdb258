#pragma once
// The quit confirmation shown by the browser windows' Exit items.

#include "shell/infowindow.h"

class QLabel;
class QPushButton;

class Form11 : public InfoWindow
{
    Q_OBJECT
public:
    Form11();
    void Command1_Click();
    void Command2_Click();

    QLabel *Image1;
    QLabel *Label1;
    QPushButton *Command1;
    QPushButton *Command2;
};
