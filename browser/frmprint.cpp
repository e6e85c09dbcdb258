/*
 * Builds the fixed "Printing Directions" window: an icon, a heading, a wrapped text panel and an
 * "&OK" button. "&OK" unloads the window. The query-unload hook refuses only a close coming from
 * the frame's control menu.
 */
#include "browser/frmprint.h"

#include "browser/browserwidgets.h"

#include <QLabel>
#include <QPushButton>

using forms::placeControl;
using forms::twipsRect;

// Only the title hint is kept alongside CustomizeWindowHint, so the frame shows no close, minimise
// or maximise button.
frmPrint::frmPrint()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), forms::Form(this)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Printing Directions"));
    setWindowIcon(browserwidgets::icon("document-print"));
    setGeometry(twipsRect(1605, 1545, 3945, 2985));

    // The window wears the menu colour; the text panel the caption-text colour.
    QPalette window = palette();
    window.setColor(QPalette::Window, palette().color(QPalette::Button));
    setPalette(window);
    // Without auto-fill the Window colour set above would not be painted behind the controls.
    setAutoFillBackground(true);

    Image1 = placeControl<QLabel>(this, "Image1", 180, 240, 480, 480);
    Image1->setPixmap(browserwidgets::icon("document-print").pixmap(32, 32));

    Label2 = placeControl<QLabel>(this, "Label2", 1080, 360, 1635, 255, QStringLiteral("Printing Directions"));
    Label2->setFont(browserwidgets::designFont(QStringLiteral("Tahoma"), 9.75));

    Label1 = placeControl<QLabel>(this, "Label1", 180, 840, 3615, 1575);
    Label1->setWordWrap(true);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setText(QStringLiteral("     You have chosen to print the current Internet document. Printing is easy in "
                                   "Cindervale Aurevo: go to the page you want and press CTRL+P. The dialog box that "
                                   "opens then offers the various printing options."));
    QPalette panel = Label1->palette();
    // Reads the window's palette after its change; that change touched only the Window role, so
    // HighlightedText keeps its theme value.
    panel.setColor(QPalette::Window, palette().color(QPalette::HighlightedText));
    panel.setColor(QPalette::WindowText, palette().color(QPalette::Text));
    Label1->setPalette(panel);
    Label1->setAutoFillBackground(true);

    Command1 = placeControl<QPushButton>(this, "Command1", 1440, 2520, 915, 375, QStringLiteral("&OK"));
    // The pointer over "&OK" becomes the printer icon.
    Command1->setCursor(browserwidgets::iconPointer("document-print"));
    connect(Command1, &QPushButton::clicked, this, &frmPrint::Command1_Click);
}

// Returning false for a control-menu close keeps the window open. Every other mode, including the
// unload that "&OK" triggers, returns true.
bool frmPrint::Form_QueryUnload(forms::UnloadMode mode) { return mode != forms::UnloadMode::FormControlMenu; }

void frmPrint::Command1_Click() { forms::runtime().unload(this); }
