#include "shell/form11.h"

#include "shell/infoparts.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

using namespace infoparts;

Form11::Form11() : InfoWindow("Form11", QStringLiteral("Are you sure?"), Frame::ButtonOnly)
{
    placeClientAt(3735, 4275, 4980, 1305);
    const QIcon question = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    setWindowIcon(question);
    Image1 = iconPicture(this, "Image1", 180, 180);
    Image1->setPixmap(question.pixmap(32, 32));
    Label1 = textLabel(this, "Label1", QStringLiteral("Are you sure you want to quit Cindervale Aurevo?  "), 780, 225,
                       3795, 300);
    Command1 = button(this, "Command1", QStringLiteral("&No!"), 1020, 720, 1050, 420);
    Command2 = button(this, "Command2", QStringLiteral("&Yes, but I'd rather not."), 2175, 720, 2130, 420);
    setTabOrder(Command2, Command1);
    // The window opens with the focus on its first stop, so Enter or Space there
    // answers Yes; otherwise the first button made (No!) would take it.
    Command2->setFocus();
    connect(Command1, &QPushButton::clicked, this, &Form11::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form11::Command2_Click);
}

void Form11::Command1_Click() { forms::runtime().unload(this); }

void Form11::Command2_Click()
{
    // The mail window is left alone: the program ends only if nothing else is loaded.
    auto &rt = forms::runtime();
    rt.unload(this);
    rt.unload(QStringLiteral("Form1"));
    rt.unload(QStringLiteral("Form7"));
    rt.unload(QStringLiteral("Form12"));
}
