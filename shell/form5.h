#pragma once
// How to view Favorites in the browser: make it the program for Internet shortcuts.

#include "shell/infowindow.h"

class QLabel;
class QPushButton;

class Form5 : public InfoWindow
{
    Q_OBJECT
public:
    Form5();
    void SSCommand1_Click();

    QLabel *Image1;
    QLabel *Label3;
    QLabel *Label1;
    QLabel *Label2;
    QPushButton *SSCommand1;
};
