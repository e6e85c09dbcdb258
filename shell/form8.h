/*
 * Declares the Local System help window: its constructor builds and places every control, and
 * Command1_Click unloads it.
 */
#pragma once
// What the Local System menu does.

#include "shell/infowindow.h"

class QFrame;
class QLabel;
class QPushButton;

class Form8 : public InfoWindow
{
    Q_OBJECT
public:
    Form8();
    void Command1_Click();

    QLabel *Image1;
    QLabel *Label1;
    QFrame *Line1;
    QFrame *Frame1;
    QLabel *Label2;
    QLabel *Label3;
    QPushButton *Command1;
};
