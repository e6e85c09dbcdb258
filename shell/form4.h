#pragma once
// Known Issues: what the suite cannot cure and how to get round it; "&Back" is the
// only way out.

#include "shell/infowindow.h"

class QFrame;
class QLabel;
class QPushButton;

class Form4 : public InfoWindow
{
    Q_OBJECT
public:
    Form4();
    void Command1_Click();

    QLabel *Image1;
    QLabel *Label1;
    QFrame *Line1;
    QFrame *Frame1;
    QLabel *Label2;
    QPushButton *Command1;
};
