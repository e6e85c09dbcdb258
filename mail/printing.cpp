// Message printing and the font and printer-setup commands of the mail window.
#include "mail/printing.h"

#include "mail/listformat.h"
#include "mail/maildesk.h"
#include "mail/messagelistbox.h"
#include "mail/module1.h"
#include "mail/recipients.h"
#include "platform/commondialog.h"
#include "platform/error.h"
#include "platform/forms.h"
#include "platform/messaging.h"
#include "platform/printer.h"

#include <QFontInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

const QString kHeaderFont = QStringLiteral("Arial");
constexpr double kPrintFontSize = 9.75;
constexpr int kThickRule = 10;
constexpr int kThinRule = 5;

// The mail window's active child window as a form, or nullptr. The current child
// stays current while another top-level window (a dialog) is active.
forms::Form *activeChild(const Maildesk &desk)
{
    QMdiSubWindow *child = desk.mdiArea->currentSubWindow();
    if (!child)
        return nullptr;
    auto *form = dynamic_cast<forms::Form *>(child);
    if (!form)
        form = dynamic_cast<forms::Form *>(child->widget());
    // An unloaded window lingers in the area until it is deleted; it is gone already.
    return form && forms::runtime().isLoaded(form) ? form : nullptr;
}

// The control that has the focus in the active child window (its ActiveControl).
QWidget *activeControl(const Maildesk &desk)
{
    forms::Form *child = activeChild(desk);
    if (!child)
        return nullptr;
    QWidget *control = child->widget()->focusWidget();
    return control && control != child->widget() ? control : nullptr;
}

void ruleAcrossTheSheet(platform::PrinterSurface &printer)
{
    const int y = printer.CurrentY();
    printer.Line(0, y, printer.Width(), y);
}

// Font values in the common dialog's terms; a size set in pixels reads as points.
void copyFontToDialog(const QFont &font, platform::CommonDialog &dialog)
{
    dialog.FontName = font.family();
    dialog.FontSize = font.pointSizeF() > 0 ? font.pointSizeF() : QFontInfo(font).pointSizeF();
    dialog.FontBold = font.bold();
    dialog.FontItalic = font.italic();
}

} // namespace

namespace Module1 {

void PrintMessages()
{
    Maildesk *desk = forms::runtime().loaded<Maildesk>();
    if (!desk)
        return;
    forms::Form *child = activeChild(*desk);
    if (!child)
        return;
    platform::MapiMessages &messages = *desk->MapiMess;
    platform::PrinterSurface &printer = platform::printer();
    const QString name = child->formName();
    try {
        if (name == QLatin1String("MsgView")) {
            // The viewer's Tag names its message; "-1" means the message was deleted
            // and nothing of it is left to print.
            bool ok = false;
            const int index = child->Tag().toInt(&ok);
            if (!ok || index < 0)
                return;
            messages.setMsgIndex(index);
            PrintOneMessage(messages);
        } else if (name == QLatin1String("MailLst")) {
            // Fetching a body may wait in the service's progress window, whose loop
            // runs other handlers: re-check the list on every line.
            QPointer<MessageListBox> list = child->widget()->findChild<MessageListBox *>(QStringLiteral("MList"));
            if (!list)
                return;
            // List order, whatever the order in which the lines were selected.
            for (int i = 0; list && i < list->count(); ++i) {
                if (list->isRowSelected(i)) {
                    messages.setMsgIndex(i);
                    PrintOneMessage(messages);
                }
            }
        } else {
            return; // a composer, or no mail window at all: nothing to print
        }
    } catch (const platform::Error &) {
        // Close the job so what was printed goes out and the next print starts afresh.
        try {
            printer.EndDoc();
        } catch (const platform::Error &) {
        }
        throw;
    }
    printer.EndDoc();
}

void PrintOneMessage(platform::MapiMessages &messages)
{
    forms::Hourglass busy;
    platform::PrinterSurface &printer = platform::printer();

    printer.setFontName(kHeaderFont);
    printer.setFontBold(true);
    printer.setDrawWidth(kThickRule);
    ruleAcrossTheSheet(printer);
    printer.PrintLine(); // in whatever size the printer font had

    printer.setFontSize(kPrintFontSize);
    const struct {
        QString label;
        QString value;
    } rows[] = {
        {QStringLiteral("From:"), messages.MsgOrigDisplayName()},
        {QStringLiteral("To:"), GetRecipientList(messages, 1)},
        {QStringLiteral("Cc:"), GetRecipientList(messages, 2)},
        {QStringLiteral("Subject:"), messages.MsgSubject()},
        {QStringLiteral("Date:"), FormatMessageDate(messages.MsgDateReceived(), 0)},
    };
    for (const auto &row : rows) {
        printer.Print(row.label);
        printer.setCurrentX(printer.TextWidth(QString(30, QLatin1Char(' '))));
        printer.PrintLine(row.value);
    }
    printer.PrintLine();
    printer.setDrawWidth(kThinRule);
    ruleAcrossTheSheet(printer);

    printer.setFontSize(kPrintFontSize);
    printer.setFontBold(false);
    PrintWrappedText(messages.MsgNoteText());
    printer.PrintLine();
}

void PrintWrappedText(QString text)
{
    platform::PrinterSurface &printer = platform::printer();
    // The font does not change inside the loop, so neither does the right margin.
    const int rightMargin = printer.Width() - printer.TextWidth(QStringLiteral("ZZZZZZZZ"));
    // Cut word by word as GetToken does at " ", but over a view: copying the rest of
    // a long body once per word would make printing it quadratic.
    QStringView rest(text);
    while (!rest.isEmpty()) {
        QStringView word = rest;
        const qsizetype blank = rest.indexOf(QLatin1Char(' '));
        if (blank < 0) {
            rest = QStringView();
        } else {
            word = rest.left(blank);
            rest = rest.mid(blank + 1);
        }
        const QString wordText = word.toString();
        if (printer.TextWidth(wordText) + printer.CurrentX() > rightMargin)
            printer.PrintLine();
        printer.Print(QLatin1Char(' ') + wordText);
    }
}

} // namespace Module1

void Maildesk::PrintMessage_Click()
{
    try {
        Module1::PrintMessages();
    } catch (const platform::Error &e) {
        Module1::ShowServiceError(QString(), e);
    }
}

void Maildesk::PrSetup_Click()
{
    // What the user chooses is the dialog's own business; a failure is ignored.
    try {
        CMDialog1->Flags = platform::cdl::PDPrintSetup;
        CMDialog1->ShowPrinter();
    } catch (const platform::Error &) {
    }
}

void Maildesk::FontScreen_Click()
{
    platform::CommonDialog &dialog = *CMDialog1;
    dialog.Flags = platform::cdl::CFScreenFonts;
    // The dialog runs its own event loop: the control may close meanwhile.
    QPointer<QWidget> control = activeControl(*this);
    bool failed = !control;
    if (control)
        copyFontToDialog(control->font(), dialog);
    try {
        dialog.ShowFont(); // shown even with no control to change
    } catch (const platform::Error &) {
        failed = true;
    }
    if (failed || !control)
        return;
    QFont font = control->font();
    if (!dialog.FontName.isEmpty())
        font.setFamily(dialog.FontName);
    if (dialog.FontSize > 0)
        font.setPointSizeF(dialog.FontSize);
    font.setBold(dialog.FontBold);
    font.setItalic(dialog.FontItalic);
    control->setFont(font);
}

void Maildesk::FontPrt_Click()
{
    platform::CommonDialog &dialog = *CMDialog1;
    platform::PrinterSurface &printer = platform::printer();
    dialog.Flags = platform::cdl::CFPrinterFonts;
    dialog.FontName = printer.FontName();
    dialog.FontSize = printer.FontSize();
    dialog.FontBold = printer.FontBold();
    dialog.FontItalic = printer.FontItalic();
    try {
        dialog.ShowFont();
    } catch (const platform::Error &) {
        return;
    }
    if (!dialog.FontName.isEmpty())
        printer.setFontName(dialog.FontName);
    if (dialog.FontSize > 0)
        printer.setFontSize(dialog.FontSize);
    printer.setFontBold(dialog.FontBold);
    printer.setFontItalic(dialog.FontItalic);
}
