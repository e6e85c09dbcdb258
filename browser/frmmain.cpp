/*
 * Builds the Open File dialog from placed controls and wires its three buttons. "&Browse..." fills
 * the location box from a file picker. "&Open" sends the box's text to the view chosen by the
 * target setting, then unloads the dialog. "&Cancel", Escape and the close box only unload it.
 * Call setTarget before "&Open" is pressed. If the chosen window is not loaded, the view handed to
 * navigate is null.
 */
#include "browser/frmmain.h"

#include "browser/browsercommands.h"
#include "browser/browserwidgets.h"
#include "browser/form1.h"
#include "browser/form7.h"
#include "platform/error.h"
#include "platform/webview.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

using forms::placeControl;

namespace {
// Gives the dialog's face at 8.25 points. The window itself is bold. The container and "&Cancel"
// take the regular font, and the container's children inherit it from the container.
QFont sansSerif(bool bold) { return browserwidgets::designFont(QStringLiteral("MS Sans Serif"), 8.25, bold); }
} // namespace

// With CustomizeWindowHint set, only the listed title and close hints appear, so the dialog has no
// minimise, maximise or help button.
frmMain::frmMain()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::CustomizeWindowHint),
      forms::Form(this), dlgFileName(this)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Open File in Aurevo"));
    setWindowIcon(browserwidgets::icon("document-open"));
    setFixedSize(forms::twipsSize(5805, 2295));
    setFont(sansSerif(true));
    const QFont regular = sansSerif(false);

    // The container starts 420 twips left of the window and runs 6975 wide, to 6555. That
    // overhangs the 5805-wide window on the right by 750 twips, and both overhangs are clipped.
    Picture1 = placeControl<QWidget>(this, "Picture1", -420, 0, 6975, 1695);
    Picture1->setFont(regular);

    // The controls below sit in the container, so their places count from its corner,
    // which lies left of the window's edge.

    Picture2 = placeControl<QLabel>(Picture1, "Picture2", 540, 240, 555, 555);
    Picture2->setPixmap(browserwidgets::icon("document-open").pixmap(32, 32));
    Picture2->setAlignment(Qt::AlignCenter);

    Label1 = placeControl<QLabel>(Picture1, "Label1", 1200, 120, 4335, 615);
    Label1->setWordWrap(true);
    Label1->setText(QStringLiteral("  Type in the location or click &Browse... to search for the file you want to open.  "
                                   "These files can include Internet Documents (*.htm, *.html) as well as images and java."));

    txtFile = placeControl<QLineEdit>(Picture1, "txtFile", 1200, 840, 3570, 285);
    // Pins a white base and black text so the box looks the same whatever the theme supplies.
    QPalette white = txtFile->palette();
    white.setColor(QPalette::Base, Qt::white);
    white.setColor(QPalette::Text, Qt::black);
    txtFile->setPalette(white);
    // The label's "&" names an access key to the location box, not a printed character.
    Label1->setBuddy(txtFile);

    // In window terms this button ends at 4920 + 1215 − 420 = 5715 twips, just inside the 5805
    // edge. "&Open" likewise ends at 5685.
    cmdSelectFile = placeControl<QPushButton>(Picture1, "cmdSelectFile", 4920, 840, 1215, 375,
                                              QStringLiteral("&Browse..."));
    cmdView = placeControl<QPushButton>(Picture1, "cmdView", 5160, 1320, 945, 375, QStringLiteral("&Open"));
    // Enter pressed in the location box triggers "&Open".
    cmdView->setDefault(true);

    Command4 = placeControl<QPushButton>(this, "Command4", 4740, 1800, 975, 375, QStringLiteral("&Cancel"));
    Command4->setFont(regular);

    // Tab moves through the box, Browse, Open and Cancel in that order, so focus can start in the
    // box.
    setTabOrder(txtFile, cmdSelectFile);
    setTabOrder(cmdSelectFile, cmdView);
    setTabOrder(cmdView, Command4);
    txtFile->setFocus();

    connect(cmdSelectFile, &QPushButton::clicked, this, &frmMain::cmdSelectFile_Click);
    connect(cmdView, &QPushButton::clicked, this, &frmMain::cmdView_Click);
    connect(Command4, &QPushButton::clicked, this, &frmMain::Command4_Click);
}

// Re-centres the dialog on the primary screen's available area every time it is shown. If there is
// no screen, the last position is kept.
void frmMain::showEvent(QShowEvent *event)
{
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

// QDialog routes both Escape and the close box through reject, so both take Cancel's unload path.
void frmMain::reject() { Command4_Click(); }

void frmMain::cmdSelectFile_Click()
{
    try {
        // CancelError makes a cancelled picker throw. The text box is then never touched, because
        // the copy below runs only after ShowOpen returns normally.
        dlgFileName.CancelError = true;
        dlgFileName.DialogTitle = QStringLiteral("Select file to view");
        dlgFileName.Filter = QStringLiteral("All Files | *.*");
        // Index 1 selects the filter's only description-and-pattern pair.
        dlgFileName.FilterIndex = 1;
        dlgFileName.ShowOpen();
        txtFile->setText(dlgFileName.FileName);
    } catch (const platform::Error &) {
        // A cancel or a dialog that could not be shown leaves the box as it was.
    }
}

void frmMain::cmdView_Click()
{
    // The text goes as typed: no trimming, no check; an empty box is an empty address.
    const QString location = txtFile->text();
    auto &rt = forms::runtime();
    platform::WebView *view = nullptr;
    // A multi-pane target reads Form1's view, any other target reads Form7's. The view is looked
    // up before the dialog unloads itself.
    if (m_target == Target::MultiPane) {
        if (auto *multi = rt.loaded<Form1>())
            view = multi->WebBrowser1;
    } else if (auto *single = rt.loaded<Form7>()) {
        view = single->WebBrowser1;
    }
    browsercommands::navigate(view, location);
    rt.unload(this);
}

// Unloads without reading the box.
void frmMain::Command4_Click() { forms::runtime().unload(this); }
