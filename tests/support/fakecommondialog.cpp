/*
 * Gives tests scripted answers for the open, printer and font dialogs. pickFile, accept, pickFont
 * and cancel queue answers, and each show call takes the front one through next(), which also
 * records the dialog's settings in m_shown. Answers are taken in queue order whatever the dialog
 * kind, and an empty queue answers as a cancel. install() makes the fake the process's presenter
 * and hands it to the test.
 */
#include "fakecommondialog.h"

#include <QFileInfo>

namespace fakes {

void FakeCommonDialog::pickFile(const QString &path) { m_script.push_back({.accept = true, .fileName = path}); }
void FakeCommonDialog::accept() { m_script.push_back({.accept = true}); }
void FakeCommonDialog::pickFont(const QString &name, double size, bool bold, bool italic)
{
    // Positional fields in declaration order: accepted, no file name, setsFont on, then the font
    // values.
    m_script.push_back({true, {}, true, name, size, bold, italic});
}
void FakeCommonDialog::cancel() { m_script.push_back({.accept = false}); }

FakeCommonDialog::Answer FakeCommonDialog::next(Kind kind, const platform::CommonDialog &d)
{
    m_shown << Shown{kind,       d.CancelError, d.DialogTitle, d.Filter,    d.FilterIndex,
                     d.Flags,    d.FontName,    d.FontSize,    d.FontBold, d.FontItalic};
    // The settings are recorded before this check, so a dialog shown with an empty script still
    // appears in shown().
    if (m_script.empty())
        return {.accept = false};
    Answer a = m_script.front();
    m_script.pop_front();
    return a;
}

bool FakeCommonDialog::showOpen(platform::CommonDialog &dialog)
{
    const Answer a = next(Kind::Open, dialog);
    // An accept() answer has no path, so it leaves FileName and FileTitle as the window set them;
    // with a path, FileTitle is its last part, e.g. "/tmp/a.txt" gives "a.txt".
    if (a.accept && !a.fileName.isEmpty()) {
        dialog.FileName = a.fileName;
        dialog.FileTitle = QFileInfo(a.fileName).fileName();
    }
    return a.accept;
}

bool FakeCommonDialog::showPrinter(platform::CommonDialog &dialog) { return next(Kind::Printer, dialog).accept; }
bool FakeCommonDialog::showFont(platform::CommonDialog &dialog)
{
    const Answer a = next(Kind::Font, dialog);
    // Only pickFont sets setsFont, so an accept() answer leaves the window's font fields
    // unchanged.
    if (a.accept && a.setsFont) {
        dialog.FontName = a.fontName;
        dialog.FontSize = a.fontSize;
        dialog.FontBold = a.fontBold;
        dialog.FontItalic = a.fontItalic;
    }
    return a.accept;
}

std::shared_ptr<FakeCommonDialog> FakeCommonDialog::install()
{
    auto fake = std::make_shared<FakeCommonDialog>();
    platform::setCommonDialogPresenter(fake);
    return fake;
}

} // namespace fakes
