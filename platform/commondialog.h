#pragma once
// The common dialog control: one object per window that shows the host's file-open,
// print, printer-setup and font dialogs. Its settings stay set between uses; with
// CancelError on, a cancel raises platform::Error(errors::CommonDialogCancel).
//
// The dialogs themselves are shown by a presenter: the real one over QFileDialog,
// QPrintDialog, QPageSetupDialog and QFontDialog, a scripted one in tests.

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

namespace platform {

// Flag values the suite uses.
namespace cdl {
inline constexpr int CFScreenFonts = 0x1;  // ShowFont lists the screen fonts
inline constexpr int CFPrinterFonts = 0x2; // ShowFont lists the printer fonts
inline constexpr int PDPrintSetup = 0x40; // ShowPrinter shows the printer setup form
} // namespace cdl

class CommonDialog
{
public:
    explicit CommonDialog(QWidget *owner = nullptr) : m_owner(owner) {}

    // The control's properties, named as the window code addresses them.
    bool CancelError = false;
    QString DialogTitle;
    QString Filter; // "description|pattern|description|pattern..."
    int FilterIndex = 0; // 1-based; 0 means the first filter
    QString FileName;
    QString FileTitle;
    int Flags = 0;
    QString FontName;
    double FontSize = 0;
    bool FontBold = false;
    bool FontItalic = false;

    // Each returns when the dialog has closed. Throws platform::Error when the user
    // cancels and CancelError is on.
    void ShowOpen();
    void ShowPrinter();
    void ShowFont();

    QWidget *owner() const { return m_owner; }

private:
    void finish(bool accepted);
    QPointer<QWidget> m_owner;
};

// One filter of the "description|pattern|..." text: the description as written, the
// patterns ready for the host (split on ';', blanks trimmed, "*.*" turned into "*"
// because on this host "*.*" would hide files without a dot).
struct FileFilter {
    QString description;
    QStringList patterns;
};
QList<FileFilter> parseFileFilter(const QString &filter);
// The same filters as QFileDialog name filters, "description (patterns)".
QStringList qtNameFilters(const QList<FileFilter> &filters);

// Shows the dialogs; returns false when the user cancelled. On acceptance it writes
// the user's choice back into the dialog's properties (FileName, FileTitle,
// FilterIndex; the font values).
class CommonDialogPresenter
{
public:
    virtual ~CommonDialogPresenter() = default;
    virtual bool showOpen(CommonDialog &dialog) = 0;
    virtual bool showPrinter(CommonDialog &dialog) = 0;
    virtual bool showFont(CommonDialog &dialog) = 0;
};

// The presenter in use: the real one unless a test installed another.
CommonDialogPresenter &commonDialogPresenter();
// Pass nullptr to return to the real presenter.
void setCommonDialogPresenter(std::shared_ptr<CommonDialogPresenter> presenter);

} // namespace platform
