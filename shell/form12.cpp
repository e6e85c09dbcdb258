#include "shell/form12.h"

#include "resources/suiteart.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

using forms::placeControl;

Form12::Form12() : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint), forms::Form(this)
{
    // No caption, no control box: the frame offers no close, menu, minimise or move.
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QString());
    setWindowIcon(suiteart::suiteIcon());
    setFixedSize(forms::twipsSize(5325, 4485));

    const QPalette base = palette();
    QPalette band = base;
    band.setColor(QPalette::Window, base.color(QPalette::ButtonText));
    band.setColor(QPalette::WindowText, base.color(QPalette::HighlightedText));
    band.setColor(QPalette::ButtonText, base.color(QPalette::HighlightedText));
    band.setColor(QPalette::Button, base.color(QPalette::ButtonText));

    Image1 = placeControl<QLabel>(this, "Image1", 0, 0, 5460, 3315);
    Image1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Image1->setPixmap(suiteart::titlePicture());
    Image1->setAccessibleName(QStringLiteral("Cindervale Aurevo 2000"));

    Frame1 = placeControl<QFrame>(this, "Frame1", 0, 3360, 5415, 1095);
    Frame1->setAutoFillBackground(true);
    Frame1->setPalette(band);

    Label1 = placeControl<QLabel>(Frame1, "Label1", 1020, 120, 3375, 435,
                                  QString(10, QLatin1Char(' ')) + QStringLiteral("Welcome to Cindervale Aurevo")
                                      + QString(38, QLatin1Char(' ')) + QStringLiteral("Version 4.10"));
    Label1->setWordWrap(true);
    Label1->setPalette(band);

    Option1 = placeControl<QRadioButton>(this, "Option1", 120, 3840, 1455, 315, QStringLiteral("Multi-Pane"));
    Option2 = placeControl<QRadioButton>(this, "Option2", 4020, 3840, 1215, 375, QStringLiteral("Single-Pane"));
    Option4 = placeControl<QRadioButton>(this, "Option4", 120, 4140, 1215, 255, QStringLiteral("Quit Aurevo"));
    Option3 = placeControl<QRadioButton>(this, "Option3", 4020, 4140, 1335, 255, QStringLiteral("Belmora"));
    // Drawn over the band without a fill of their own, so they do not cut into the
    // welcome label's second line.
    for (QRadioButton *option : {Option1, Option2, Option4, Option3})
        option->setPalette(band);

    Command1 = placeControl<QPushButton>(this, "Command1", 2040, 4020, 1215, 315, QStringLiteral("&Continue..."));
    Command1->setCursor(suiteart::suitePointer());
    Command1->setAutoDefault(false);
    Command1->setDefault(false);

    setTabOrder(Command1, Option4);
    setTabOrder(Option4, Option1);
    setTabOrder(Option1, Option2);
    setTabOrder(Option2, Option3);

    // toggled, not clicked: a choice made with the arrow keys or through an
    // accessibility action counts as well.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) { if (on) Option1_Click(); });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) { if (on) Option2_Click(); });
    connect(Option3, &QRadioButton::toggled, this, [this](bool on) { if (on) Option3_Click(); });
    connect(Option4, &QRadioButton::toggled, this, [this](bool on) { if (on) Option4_Click(); });
    connect(Command1, &QPushButton::clicked, this, &Form12::Command1_Click);

    // Start-up position 2: the centre of the screen.
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void Form12::Form_Load() { Command1->setEnabled(false); }

void Form12::Option1_Click()
{
    if (Option1->isChecked())
        Command1->setEnabled(true);
}

void Form12::Option2_Click()
{
    if (Option2->isChecked())
        Command1->setEnabled(true);
}

void Form12::Option3_Click()
{
    if (Option3->isChecked())
        Command1->setEnabled(true);
}

void Form12::Option4_Click()
{
    if (Option4->isChecked())
        Command1->setEnabled(true);
}

void Form12::Command1_Click()
{
    auto &rt = forms::runtime();
    if (Option1->isChecked())
        rt.show(QStringLiteral("Form1"), forms::ShowStyle::Modal);
    else if (Option2->isChecked())
        rt.show(QStringLiteral("Form7"), forms::ShowStyle::Modal);
    else if (Option3->isChecked())
        rt.setVisible(QStringLiteral("Maildesk"), true);
    else if (Option4->isChecked())
        rt.unload(this);
    // A modal show returns after its window (or the last of a switching chain) has
    // closed; this window may have been unloaded meanwhile, so touch nothing here.
}
