/*
 * Builds the help window on the Local System menu: an icon, a heading, a rule, and a sunken frame
 * holding two wrapped texts. Its Back button unloads the window through the forms runtime.
 */
#include "shell/form8.h"

#include "shell/infoparts.h"

#include <QLabel>
#include <QPushButton>

using namespace infoparts;

Form8::Form8() : InfoWindow("Form8", QStringLiteral("Local Dirodi Features"), Frame::Closable)
{
    placeAt(4350, 2565, 5415, 5100);
    Image1 = iconPicture(this, "Image1", 180, 120);
    Label1 = headingLabel(this, "Label1", QStringLiteral("Local Dirodi Features"), QStringLiteral("Arial"), 9.75, 1560,
                          240, 2235, 315);
    Line1 = rule(this, "Line1", 180, 660, 5280);
    Frame1 = plainFrame(this, "Frame1", 180, 720, 5055, 3735);
    // Label2 and Label3 are children of Frame1, so their positions count from the frame's corner,
    // not the window's.
    Label2 = textLabel(Frame1, "Label2",
                       QStringLiteral("This page explains how the browser's Local System features work and how "
                                      "they make your daily tasks easier."),
                       60, 120, 4935, 615);
    // Label3 spans from 720 to 3615 inside the frame, whose height is 3735. The frame itself ends
    // at 720 + 3735 = 4455 in the window, just above the button at 4560.
    Label3 = textLabel(
        Frame1, "Label3",
        QStringLiteral(
            "The Local System menu reaches the parts of your computer that you use most without leaving the "
            "browser: your desktop's settings, the file manager, the size of the web cache and more.\n\n"
            "Programs open in windows of their own beside the browser, so that you can go on browsing. Your "
            "desktop decides how their windows first appear: Trekora cannot ask for them to start "
            "minimised.\n\n"
            "Offline Browsing places, such as your main disk, open in the browser window, or in the left-hand "
            "pane of the dual-pane window, where you can browse their files and open them."),
        60, 720, 4935, 2895, true);
    Command1 = button(this, "Command1", QStringLiteral("&Back"), 2160, 4560, 1035, 435);
    connect(Command1, &QPushButton::clicked, this, &Form8::Command1_Click);
}

void Form8::Command1_Click() { forms::runtime().unload(this); }
