/*
 * Builds the help window that tells users how to have programs or documents added to the Local
 * System menu, and puts the maker's mail address into its text. The Back button unloads the window
 * through the forms runtime.
 */
#include "shell/form9.h"

#include "browser/addresses.h"
#include "shell/infoparts.h"

#include <QLabel>
#include <QPushButton>

using namespace infoparts;

Form9::Form9() : InfoWindow("Form9", QStringLiteral("Local Dirodi Features"), Frame::Closable)
{
    placeAt(5025, 2385, 4455, 5325);
    Image1 = iconPicture(this, "Image1", 2040, 0);
    Label1 = headingLabel(this, "Label1", QStringLiteral("How to Customize Local Dirodi Features"),
                          QStringLiteral("Arial"), 9.75, 240, 540, 4035, 315);
    Line1 = rule(this, "Line1", 180, 960, 4260);
    Label2 = textLabel(this, "Label2",
                       QStringLiteral("This page explains how to add your own programs and documents to the "
                                      "Local System menu."),
                       180, 1020, 4155, 675);
    Frame1 = plainFrame(this, "Frame1", 120, 1620, 4215, 3195);
    // Drops as many leading characters as "mailto:" has, seven, so the text shows the bare
    // address. The result is the address only when kMakerMail begins with that prefix.
    const QString mail = QString::fromLatin1(addresses::kMakerMail).mid(QStringLiteral("mailto:").size());
    Label3 = textLabel(
        Frame1, "Label3",
        QStringLiteral("The Local System menu cannot be changed while the program runs. We will change the "
                       "program for you personally: send a mail to %1 naming\n"
                       "1) the program or document,\n"
                       "2) its location, with its full path,\n"
                       "3) where in the menu it should appear.\n"
                       "You will have our reply within 48 hours, unless our News page (Links menu) says "
                       "otherwise.")
            .arg(mail),
        60, 120, 4095, 3015, true);
    // The button's top, 4860, lies below the frame, which ends at 1620 + 3195 = 4815.
    Command1 = button(this, "Command1", QStringLiteral("&Back"), 1680, 4860, 1035, 375);
    connect(Command1, &QPushButton::clicked, this, &Form9::Command1_Click);
}

void Form9::Command1_Click() { forms::runtime().unload(this); }
