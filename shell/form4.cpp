/*
 * Builds the help window of known issues: an icon, a heading, a rule and a framed block of text,
 * with a Back button that unloads only this window through the forms runtime. The text is made at
 * construction, so it names the favorites folder as it is at that moment.
 */
#include "shell/form4.h"

#include "shell/infoparts.h"

#include <QLabel>
#include <QPushButton>

using namespace infoparts;

namespace {
QString troubleshootingText()
{
    // The favorites folder fills %1 at run time, so the help shows the path this system actually
    // uses, not a fixed one.
    return QStringLiteral(
               "Cindervale Aurevo shows web pages through the Qt WebEngine installed on this system, so it "
               "cannot cure problems of that engine itself.\n"
               "--> Download managers and content filters that watch web browsers can keep browsers built "
               "on the engine from loading images. Switch off their browser watching for Trekora.\n"
               "--> Mail-to addresses go to your desktop's default mail program. Without one, the mail "
               "functions of the browser are not recommended.\n"
               "--> Favorites open only from the suite's favorites folder, %1. To make Trekora the program "
               "that opens your Internet shortcuts, close this window and choose Favorites > How to...")
        .arg(favoritesFolder());
}
} // namespace

Form4::Form4() : InfoWindow("Form4", QStringLiteral("Help for Cindervale Aurevo"), Frame::ButtonOnly)
{
    placeAt(3915, 2100, 5865, 5010);
    Image1 = iconPicture(this, "Image1", 360, 180);
    Label1 = headingLabel(this, "Label1", QStringLiteral("       Known Issues with Cindervale Aurevo"),
                          QStringLiteral("Arial"), 9, 840, 300, 4020, 330);
    Line1 = rule(this, "Line1", 495, 810, 5175);
    Frame1 = plainFrame(this, "Frame1", 360, 945, 5010, 3600);
    // A child of Frame1, so its position counts from the frame's corner, not the window's.
    Label2 = textLabel(Frame1, "Label2", troubleshootingText(), 120, 180, 4830, 3315, true);
    Command1 = button(this, "Command1", QStringLiteral("&Back"), 2340, 4560, 1050, 420);
    connect(Command1, &QPushButton::clicked, this, &Form4::Command1_Click);
}

void Form4::Command1_Click() { forms::runtime().unload(this); }
