/*
 * Implements CommonDialog's Show methods: each passes the dialog object to the current presenter,
 * then turns a cancel into a platform::Error when CancelError is set. The host presenter copies
 * the dialog's properties into Qt's file, print, page-setup or font dialog and writes the user's
 * choice back. A presenter installed with setCommonDialogPresenter replaces the host's until
 * nullptr is installed. parseFileFilter and qtNameFilters turn the "description|pattern" filter
 * text into QFileDialog name filters.
 */
#include "platform/commondialog.h"

#include "platform/error.h"
#include "platform/sharedprinter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>

namespace platform {

QList<FileFilter> parseFileFilter(const QString &filter)
{
    QList<FileFilter> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are read in pairs, so a last description without its pattern part is dropped:
    // "Text|*.txt|All" gives one filter.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        FileFilter f;
        f.description = parts[i];
        for (QString pattern : parts[i + 1].split(QLatin1Char(';'))) {
            pattern = pattern.trimmed();
            if (pattern.isEmpty())
                continue;
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
            // For example, "*.txt; *.*; *.txt" gives the patterns *.txt and *.
            if (!f.patterns.contains(pattern))
                f.patterns << pattern;
        }
        // A pair whose patterns are all blank still lists every file.
        if (f.patterns.isEmpty())
            f.patterns << QStringLiteral("*");
        out << f;
    }
    return out;
}

QStringList qtNameFilters(const QList<FileFilter> &filters)
{
    QStringList out;
    for (const FileFilter &f : filters)
        out << f.description + QStringLiteral(" (") + f.patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    return out;
}

namespace {

class HostCommonDialogPresenter : public CommonDialogPresenter
{
public:
    bool showOpen(CommonDialog &d) override
    {
        QFileDialog dialog(d.owner(), d.DialogTitle);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        const QList<FileFilter> filters = parseFileFilter(d.Filter);
        if (!filters.isEmpty()) {
            const QStringList names = qtNameFilters(filters);
            // The user reads the description as the program wrote it.
            dialog.setOption(QFileDialog::HideNameFilterDetails, true);
            dialog.setNameFilters(names);
            // A FilterIndex outside 1 to the filter count, including 0, selects the first filter;
            // 2 selects names[1].
            const int index = d.FilterIndex >= 1 && d.FilterIndex <= names.size() ? d.FilterIndex - 1 : 0;
            dialog.selectNameFilter(names[index]);
        }
        if (!d.FileName.isEmpty())
            dialog.selectFile(d.FileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        d.FileName = dialog.selectedFiles().constFirst();
        d.FileTitle = QFileInfo(d.FileName).fileName();
        if (!filters.isEmpty())
            d.FilterIndex = qMax(1, int(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1);
        return true;
    }

    bool showPrinter(CommonDialog &d) override
    {
        // One printer for the whole suite: choices made here stay for later printing.
        if (d.Flags & cdl::PDPrintSetup) {
            // Both printer paths work on sharedPrinter(), so the setup chosen here carries over to
            // later print jobs; this form ignores DialogTitle.
            QPageSetupDialog dialog(&sharedPrinter(), d.owner());
            return dialog.exec() == QDialog::Accepted;
        }
        QPrintDialog dialog(&sharedPrinter(), d.owner());
        if (!d.DialogTitle.isEmpty())
            dialog.setWindowTitle(d.DialogTitle);
        return dialog.exec() == QDialog::Accepted;
    }

    bool showFont(CommonDialog &d) override
    {
        QFont initial;
        if (!d.FontName.isEmpty())
            initial.setFamily(d.FontName);
        if (d.FontSize > 0)
            initial.setPointSizeF(d.FontSize);
        initial.setBold(d.FontBold);
        initial.setItalic(d.FontItalic);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, initial, d.owner(), d.DialogTitle);
        if (!ok)
            return false;
        d.FontName = chosen.family();
        d.FontSize = chosen.pointSizeF();
        d.FontBold = chosen.bold();
        d.FontItalic = chosen.italic();
        return true;
    }
};

std::shared_ptr<CommonDialogPresenter> &installedPresenter()
{
    static std::shared_ptr<CommonDialogPresenter> presenter;
    return presenter;
}

} // namespace

CommonDialogPresenter &commonDialogPresenter()
{
    static HostCommonDialogPresenter host;
    // A non-null installed presenter wins; otherwise the static host presenter is used.
    if (auto &p = installedPresenter())
        return *p;
    return host;
}

void setCommonDialogPresenter(std::shared_ptr<CommonDialogPresenter> presenter)
{
    installedPresenter() = std::move(presenter);
}

void CommonDialog::finish(bool accepted)
{
    // With CancelError off, a cancel returns normally and leaves the properties as they were.
    if (!accepted && CancelError)
        throw Error(errors::CommonDialogCancel, QStringLiteral("Cancel was selected."));
}

void CommonDialog::ShowOpen() { finish(commonDialogPresenter().showOpen(*this)); }
void CommonDialog::ShowPrinter() { finish(commonDialogPresenter().showPrinter(*this)); }
void CommonDialog::ShowFont() { finish(commonDialogPresenter().showFont(*this)); }

} // namespace platform
