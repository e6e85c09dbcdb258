/*
 * Builds a fixed help window that tells the user how to make Trekora the desktop's program for
 * Internet shortcut files, and writes the running program's own path into the instructions. The
 * two helpers supply the texts and the infoparts builders make the controls. The OK button unloads
 * the window through the forms runtime, and because the window is Closable its frame may close it
 * too.
 */
#include "shell/form5.h"

#include "shell/infoparts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

using namespace infoparts;

namespace {
QString introText()
{
    return QStringLiteral(
        "Your Favorites are Internet shortcut files. To view them in Trekora, your desktop must open "
        "such files with Trekora. Before you change this, note down the current setting so that you can "
        "put it back.");
}

QString stepsText()
{
    // applicationFilePath gives the full path of the running executable, so the Exec line names
    // this very copy of the program.
    const QString program = QCoreApplication::applicationFilePath();
    // arg replaces only the %1 marker. %f is not a numbered marker, so it stays in the text for
    // the desktop entry, and the quotes keep a path with blanks together as one word.
    return QStringLiteral(
               "1) In a terminal, note the current setting: xdg-mime query default application/x-mswinurl\n"
               "2) Create the file ~/.local/share/applications/cindervale-trekora.desktop holding the lines "
               "[Desktop Entry], Type=Application, Name=Trekora, MimeType=application/x-mswinurl; and "
               "Exec=\"%1\" %f  (the program's folder and file name in quotes).\n"
               "3) Enter: xdg-mime default cindervale-trekora.desktop application/x-mswinurl\n"
               "4) Enter the command of step 1 again to confirm that Trekora is now named.\n"
               "Please Note: we take no responsibility for the effects of these changes. Please proceed "
               "with caution.")
        .arg(program);
}
} // namespace

Form5::Form5() : InfoWindow("Form5", QStringLiteral("Viewing Favorites in Trekora"), Frame::Closable)
{
    placeAt(3675, 2370, 6675, 4545);
    Image1 = iconPicture(this, "Image1", 840, 300);
    Label3 = headingLabel(this, "Label3", QStringLiteral("Favorites in Trekora "), QStringLiteral("Arial"), 9.75,
                          2220, 420, 2235, 315);
    Label1 = textLabel(this, "Label1", introText(), 900, 840, 4935, 1035);
    Label2 = textLabel(this, "Label2", stepsText(), 900, 1860, 4995, 2055, true);
    // Selectable text lets the user copy the commands and the path into a terminal.
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SSCommand1 = button(this, "SSCommand1", QStringLiteral("&OK"), 2940, 4020, 915, 375);
    connect(SSCommand1, &QPushButton::clicked, this, &Form5::SSCommand1_Click);
}

void Form5::SSCommand1_Click() { forms::runtime().unload(this); }
