#pragma once
// How to have one's own programs and documents added to the Local System menu.

#include "shell/infowindow.h"

class QFrame;
class QLabel;
class QPushButton;

class Form9 : public InfoWindow
{
    Q_OBJECT
public:
    Form9();
    void Command1_Click();

    QLabel *Image1;
    QLabel *Label1;
    QFrame *Line1;
    QLabel *Label2;
    QFrame *Frame1;
    QLabel *Label3;
    QPushButton *Command1;
};
