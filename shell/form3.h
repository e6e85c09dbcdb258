#pragma once
// The About box: the title picture and the About text; "&OK" is the only way out.

#include "shell/infowindow.h"

class QFrame;
class QLabel;
class QPushButton;

class Form3 : public InfoWindow
{
    Q_OBJECT
public:
    Form3();
    void Command1_Click();

    QFrame *Frame1;
    QLabel *Picture15;
    QFrame *Line1;
    QLabel *Label1;
    QFrame *Line2;
    QPushButton *Command1;
};
