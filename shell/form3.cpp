/*
 * Builds the About box. A borderless frame fills the client area and holds the title picture, two
 * rules, the About text and an OK button; clicking OK unloads the window through the forms
 * runtime. The text is put together once, at construction, from the maker's home page and mail
 * address.
 */
#include "shell/form3.h"

#include "browser/addresses.h"
#include "resources/suiteart.h"
#include "shell/infoparts.h"

#include <QLabel>
#include <QPushButton>

using namespace infoparts;

namespace {
QString aboutText()
{
    // Drops the first seven characters (the length of "mailto:") so the text shows the bare
    // address, not a link scheme.
    const QString mail = QString::fromLatin1(addresses::kMakerMail).mid(QStringLiteral("mailto:").size());
    return QStringLiteral(
               "Cindervale Aurevo 2000, version 4.10: the Trekora 2000 web browser (version 4.10) and the "
               "Belmora mail client (version 1.01), in one small suite for your desktop.\n"
               "Written by the Quorvel Entertainment team.\n\n"
               "Web: %1\n"
               "Mail: %2\n\n"
               "Copyright (C) Quorvel Entertainment. Web pages are shown by the Qt WebEngine installed on "
               "this system; mail goes through the suite's own messaging service.")
        .arg(QString::fromLatin1(addresses::kMakerHomeDefault), mail);
}
} // namespace

Form3::Form3() : InfoWindow("Form3", QStringLiteral("About Cindervale Aurevo(R)"), Frame::ButtonOnly)
{
    centreWithSize(8730, 6405);
    Frame1 = plainFrame(this, "Frame1", 0, 0, 8745, 6405);
    Frame1->setFrameStyle(QFrame::NoFrame);

    Picture15 = forms::placeControl<QLabel>(Frame1, "Picture15", 1680, 120, 5310, 3345);
    Picture15->setPixmap(suiteart::titlePicture());
    Picture15->setAccessibleName(QStringLiteral("Cindervale Aurevo 2000"));

    Line1 = rule(Frame1, "Line1", 180, 3540, 8595);
    Label1 = textLabel(Frame1, "Label1", aboutText(), 180, 3720, 8355, 2175, true);
    Line2 = rule(Frame1, "Line2", 180, 4860, 3060);
    Command1 = button(Frame1, "Command1", QStringLiteral("&OK"), 7740, 6000, 810, 300);
    // The suite's shared pointer cursor, the same one the launcher's Continue button uses.
    Command1->setCursor(suiteart::suitePointer());
    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
}

void Form3::Command1_Click() { forms::runtime().unload(this); }
