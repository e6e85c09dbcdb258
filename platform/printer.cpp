/*
 * Implements the header's printer surface as a QPainter on a QPrinter that works in twips and
 * converts to device pixels at the printer's resolution, plus a placeholder that keeps settings
 * but throws on any drawing. Printed text collects in a pending run, which flush draws with one
 * drawText before any font change, move, line end or new sheet. Widths come from per-font metrics
 * and width caches. The painter opens on the first drawn item and aims the shared printer at the
 * host printer or a new PDF file; EndDoc and each failure put the shared printer's output back as
 * it was found.
 */
#include "platform/printer.h"

#include "platform/error.h"
#include "platform/forms.h"
#include "platform/sharedprinter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPen>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cmath>
#include <optional>

namespace platform {

namespace {

// toDevice turns twips into pixels by multiplying by dpi/1440, so at 600 dpi 1440 twips become 600
// pixels; page sizes in points are multiplied by 20.
constexpr double kTwipsPerInch = 1440.0;
constexpr double kTwipsPerPoint = 20.0;

// Font settings every surface starts with.
const QString kDefaultFontName = QStringLiteral("Arial");
constexpr double kDefaultFontSize = 10;

// Where a job goes when the host has no printer: a new file in the documents folder.
QString newDocumentsPdfPath()
{
    // The home folder stands in when no documents location is reported, and mkpath creates the
    // folder if it is missing.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    const QString stem = QStringLiteral("Cindervale Belmora printout ")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss"));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".pdf"));
    // The name changes only once per second, so a second job in the same second gets " (2)" before
    // ".pdf", a third " (3)", until a name is free.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(QStringLiteral("%1 (%2).pdf").arg(stem).arg(n));
    return path;
}

// Font state shared by the real surface and the one that refuses to print.
class FontState
{
protected:
    QString m_fontName = kDefaultFontName;
    double m_fontSize = kDefaultFontSize;
    bool m_bold = false;
    bool m_italic = false;
    int m_x = 0;
    int m_y = 0;
    int m_drawWidth = 1;
};

// QPainter on a QPrinter, in twips.
class PainterSurface : public PrinterSurface, private FontState
{
public:
    // An empty path: the host's default printer (through the shared printer, so the
    // printer-setup dialog's choices hold), or a new PDF file when there is none.
    explicit PainterSurface(const QString &fixedPdfPath) : m_fixedPdfPath(fixedPdfPath)
    {
        // A fixed path gives the surface a PDF printer of its own, so the shared printer is never
        // aimed or restored for it.
        if (!m_fixedPdfPath.isEmpty()) {
            m_ownPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
            m_ownPrinter->setResolution(kMinimumPrintDpi);
            m_ownPrinter->setOutputFormat(QPrinter::PdfFormat);
            m_ownPrinter->setOutputFileName(m_fixedPdfPath);
        }
    }

    ~PainterSurface() override
    {
        // Destroying the surface mid-document aborts the job instead of sending what was drawn so
        // far.
        if (m_painter.isActive()) {
            device().abort();
            m_painter.end();
        }
    }

    QString FontName() const override { return m_fontName; }
    void setFontName(const QString &name) override { changeFont([&] { m_fontName = name; }); }
    double FontSize() const override { return m_fontSize; }
    void setFontSize(double points) override
    {
        // Zero or negative sizes are ignored, so metrics are never built for an invalid point
        // size.
        if (points > 0)
            changeFont([&] { m_fontSize = points; });
    }
    bool FontBold() const override { return m_bold; }
    void setFontBold(bool on) override { changeFont([&] { m_bold = on; }); }
    bool FontItalic() const override { return m_italic; }
    void setFontItalic(bool on) override { changeFont([&] { m_italic = on; }); }

    int CurrentX() const override { return m_x; }
    void setCurrentX(int x) override
    {
        // Pending text is drawn before the move, so a run never spans two positions.
        flush();
        m_x = x;
    }
    int CurrentY() const override { return m_y; }
    void setCurrentY(int y) override
    {
        flush();
        m_y = y;
    }

    int Width() const override
    {
        // Uses the whole page, not the printable area: a page 612 points wide gives 12240 twips.
        return int(std::lround(device().pageLayout().fullRect(QPageLayout::Point).width() * kTwipsPerPoint));
    }

    int TextWidth(const QString &text) const override
    {
        // Bodies are measured word by word and words repeat: shaping each once per
        // font keeps large jobs quick.
        Measure &measure = currentMeasure();
        // The cache is per font and keyed by the exact text, so a repeated word is shaped only
        // once per font.
        if (const auto it = measure.widths.constFind(text); it != measure.widths.cend())
            return *it;
        double widest = 0;
        for (const QString &line : splitLines(text))
            widest = std::max(widest, measure.metrics.horizontalAdvance(line));
        // At the limit the whole cache is dropped rather than trimmed, which keeps its memory
        // bounded.
        if (measure.widths.size() >= kWidthCacheLimit)
            measure.widths.clear();
        // insert returns the stored entry, so the rounded twip width of the widest line is both
        // cached and returned.
        return *measure.widths.insert(text, toTwips(widest));
    }

    int DrawWidth() const override { return m_drawWidth; }
    void setDrawWidth(int pixels) override { m_drawWidth = std::max(1, pixels); }

    void Line(int x1, int y1, int x2, int y2) override
    {
        flush();
        ensureOpen();
        // A line that starts below the printable area goes to the top of a new sheet.
        if (std::min(y1, y2) >= printableHeight()) {
            const int shift = std::min(y1, y2);
            newSheet();
            y1 -= shift;
            y2 -= shift;
        }
        QPen pen(Qt::black);
        // The painter works in device pixels, so the width is in printer pixels, as DrawWidth is
        // documented.
        pen.setWidthF(m_drawWidth);
        pen.setCapStyle(Qt::FlatCap);
        m_painter.setPen(pen);
        m_painter.drawLine(QPointF(toDevice(x1), toDevice(y1)), QPointF(toDevice(x2), toDevice(y2)));
        m_x = x2;
        m_y = y2;
    }

    void Print(const QString &text) override
    {
        const QStringList lines = splitLines(text);
        // Each break ends a line: "a\nb" prints "a", ends the line and prints "b"; no line end
        // follows the last piece, so the position stays behind it.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                endLine();
            printRun(lines[i]);
        }
    }

    void PrintLine(const QString &text) override
    {
        Print(text);
        endLine();
    }

    void EndDoc() override
    {
        flush();
        // The position resets even when nothing was drawn.
        m_x = 0;
        m_y = 0;
        if (!m_painter.isActive())
            return;
        {
            // The hourglass scope closes before any message box or throw.
            forms::Hourglass busy; // a large job takes a moment to write out
            m_painter.end();
        }
        QPrinter &printer = device();
        const bool failed = printer.printerState() == QPrinter::Error;
        // Copied first because restoreSharedPrinter clears the fallback path; the shared printer
        // is restored before the throw, so it is back either way.
        const QString savedTo = m_fallbackPdfPath;
        restoreSharedPrinter();
        if (failed)
            throw Error(errors::PrinterError, QStringLiteral("The printer could not print the messages."));
        if (!savedTo.isEmpty())
            forms::MsgBox(QStringLiteral("No printer is set up on this computer, so the messages were saved "
                                         "as a PDF file:\n%1")
                              .arg(QDir::toNativeSeparators(savedTo)));
    }

private:
    // Metrics and measured widths per font: a job switches between a few fonts.
    struct Measure {
        QFontMetricsF metrics;
        QHash<QString, int> widths;
    };

    // Every conversion and measurement goes through this, so own and shared printers are handled
    // alike.
    QPrinter &device() const { return m_ownPrinter ? *m_ownPrinter : sharedPrinter(); }
    double dpi() const { return device().resolution(); }
    double toDevice(double twips) const { return twips * dpi() / kTwipsPerInch; }
    int toTwips(double devicePixels) const { return int(std::lround(devicePixels * kTwipsPerInch / dpi())); }
    int printableHeight() const
    {
        return int(std::lround(device().pageLayout().paintRect(QPageLayout::Point).height() * kTwipsPerPoint));
    }

    static QStringList splitLines(const QString &text)
    {
        // Line breaks inside a printed text start new lines on the sheet.
        static const QRegularExpression kBreak(QStringLiteral("\r\n|\r|\n"));
        // Text without breaks skips the regular expression; "\r\n" counts as one break, so
        // "a\r\nb" gives two lines.
        if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
            return {text};
        return text.split(kBreak);
    }

    template <class F> void changeFont(F change)
    {
        flush();
        change();
        // Only the pointer to the current font's entry is cleared; other fonts' cached widths
        // stay.
        m_measure = nullptr;
    }

    QFont font() const
    {
        QFont f(m_fontName);
        f.setPointSizeF(m_fontSize);
        f.setBold(m_bold);
        f.setItalic(m_italic);
        // Hinting would tie widths to a screen's pixel grid; print lays out by design.
        f.setHintingPreference(QFont::PreferNoHinting);
        return f;
    }

    Measure &currentMeasure() const
    {
        if (!m_measure) {
            // The key joins name, size, bold and italic, so each combination has one entry.
            const QString key = QStringLiteral("%1|%2|%3|%4").arg(m_fontName).arg(m_fontSize).arg(m_bold).arg(m_italic);
            auto &slot = m_measures[key];
            if (!slot)
                slot = std::make_shared<Measure>(Measure{QFontMetricsF(font(), &device()), {}});
            m_measure = slot.get();
        }
        return *m_measure;
    }
    const QFontMetricsF &metrics() const { return currentMeasure().metrics; }
    void forgetMeasures()
    {
        m_measure = nullptr;
        m_measures.clear();
    }

    int lineHeight() const { return toTwips(metrics().lineSpacing()); }

    void ensureOpen()
    {
        if (m_painter.isActive())
            return;
        QPrinter &printer = device();
        if (!m_ownPrinter)
            aimSharedPrinter(printer);
        printer.setDocName(QStringLiteral("Cindervale Belmora"));
        if (printer.resolution() < kMinimumPrintDpi)
            printer.setResolution(kMinimumPrintDpi);
        forgetMeasures(); // the resolution may have changed since the last job
        // On failure the shared printer is restored before the throw, so the next print starts
        // over.
        if (!m_painter.begin(&printer)) {
            restoreSharedPrinter();
            throw Error(errors::PrinterError, QStringLiteral("The printer could not be opened."));
        }
        m_painter.setRenderHint(QPainter::TextAntialiasing);
        // A newly begun painter carries no font, so the next flush must set one.
        m_fontOnPainter.reset();
    }

    void aimSharedPrinter(QPrinter &printer)
    {
        // Saved before anything changes, so restoreSharedPrinter can put back format and file
        // name.
        m_saved = SavedOutput{printer.outputFormat(), printer.outputFileName()};
        const QPrinterInfo host = QPrinterInfo::defaultPrinter();
        if (host.isNull()) {
            // The path is kept so EndDoc can tell the user where the job went.
            m_fallbackPdfPath = newDocumentsPdfPath();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_fallbackPdfPath);
            return;
        }
        m_fallbackPdfPath.clear();
        printer.setOutputFileName(QString());
        printer.setOutputFormat(QPrinter::NativeFormat);
        // A printer chosen earlier is kept while the host still knows it; otherwise the host's
        // default is used.
        if (printer.printerName().isEmpty() || QPrinterInfo::printerInfo(printer.printerName()).isNull())
            printer.setPrinterName(host.printerName());
    }

    // Page printing shares the printer: leave its output as this job found it.
    void restoreSharedPrinter()
    {
        // Nothing was saved when the painter never opened, and the reset below makes a second call
        // do nothing.
        if (m_ownPrinter || !m_saved)
            return;
        QPrinter &printer = sharedPrinter();
        printer.setOutputFormat(m_saved->format);
        printer.setOutputFileName(m_saved->fileName);
        m_saved.reset();
        m_fallbackPdfPath.clear();
    }

    void newSheet()
    {
        flush();
        // A failed sheet abandons the whole document and resets the position, so the next print
        // opens a fresh one.
        if (!device().newPage()) {
            device().abort();
            m_painter.end();
            restoreSharedPrinter();
            m_x = 0;
            m_y = 0;
            throw Error(errors::PrinterError, QStringLiteral("The printer could not start a new sheet."));
        }
        m_y = 0;
    }

    void endLine()
    {
        flush();
        // The step is the current font's line spacing, converted to twips.
        m_y += lineHeight();
        m_x = 0;
    }

    // Consecutive prints on one line in one font are drawn as one run: a body is
    // printed word by word, and one drawText per word would make large jobs slow.
    void printRun(const QString &text)
    {
        if (text.isEmpty())
            return;
        ensureOpen();
        if (m_pending.isEmpty()) {
            // A line that would reach below the printable area goes on a new sheet.
            if (m_y > 0 && m_y + lineHeight() > printableHeight())
                newSheet();
            // The run is drawn at its first piece's position; later pieces only advance m_x.
            m_pendingX = m_x;
            m_pendingY = m_y;
        }
        m_pending += text;
        m_x += TextWidth(text);
    }

    void flush()
    {
        if (m_pending.isEmpty())
            return;
        const QFont f = font();
        // setFont is called only when the font differs from the one last set on this painter.
        if (!m_fontOnPainter || *m_fontOnPainter != f) {
            m_painter.setFont(f);
            m_fontOnPainter = f;
        }
        m_painter.setPen(Qt::black);
        // drawText places the baseline, so adding the ascent puts the top of the text at
        // m_pendingY.
        m_painter.drawText(QPointF(toDevice(m_pendingX), toDevice(m_pendingY) + metrics().ascent()), m_pending);
        m_pending.clear();
    }

    struct SavedOutput {
        QPrinter::OutputFormat format;
        QString fileName;
    };

    QString m_fixedPdfPath;
    std::unique_ptr<QPrinter> m_ownPrinter;
    QPainter m_painter;
    static constexpr qsizetype kWidthCacheLimit = 8192;
    mutable QHash<QString, std::shared_ptr<Measure>> m_measures;
    mutable Measure *m_measure = nullptr; // of the current font
    std::optional<QFont> m_fontOnPainter;
    std::optional<SavedOutput> m_saved;
    QString m_fallbackPdfPath;
    QString m_pending;
    int m_pendingX = 0;
    int m_pendingY = 0;
};

// Until main() installs the host printer: keeps the settings, prints nothing.
class NoPrinter : public PrinterSurface, private FontState
{
public:
    QString FontName() const override { return m_fontName; }
    void setFontName(const QString &name) override { m_fontName = name; }
    double FontSize() const override { return m_fontSize; }
    // Unlike the real surface, any size is kept, including zero or negative ones.
    void setFontSize(double points) override { m_fontSize = points; }
    bool FontBold() const override { return m_bold; }
    void setFontBold(bool on) override { m_bold = on; }
    bool FontItalic() const override { return m_italic; }
    void setFontItalic(bool on) override { m_italic = on; }
    int CurrentX() const override { return m_x; }
    void setCurrentX(int x) override { m_x = x; }
    int CurrentY() const override { return m_y; }
    void setCurrentY(int y) override { m_y = y; }
    int Width() const override { return 12240; } // 8.5 inch
    // Nothing is measured here, so every text is 0 wide.
    int TextWidth(const QString &) const override { return 0; }
    int DrawWidth() const override { return m_drawWidth; }
    void setDrawWidth(int pixels) override { m_drawWidth = pixels; }
    void Line(int, int, int, int) override { refuse(); }
    void Print(const QString &) override { refuse(); }
    void PrintLine(const QString &) override { refuse(); }
    void EndDoc() override {}

private:
    // Every drawing call ends here, so nothing can be queued before a printer is installed.
    [[noreturn]] static void refuse()
    {
        throw Error(errors::PrinterError, QStringLiteral("No printer is set up for Cindervale Aurevo."));
    }
};

std::shared_ptr<PrinterSurface> &current()
{
    // A function-local static, created on first use, so it exists before any other static calls
    // into it.
    static std::shared_ptr<PrinterSurface> surface;
    return surface;
}

// Fonts and the print system's objects must go before the application object does.
void dropSurface() { current().reset(); }

} // namespace

PrinterSurface &printer()
{
    // Until setPrinter runs, the first caller gets the placeholder, which later calls share.
    if (!current())
        current() = std::make_shared<NoPrinter>();
    return *current();
}

void setPrinter(std::shared_ptr<PrinterSurface> surface)
{
    // The lambda runs on the first setPrinter only, so dropSurface is registered once and runs as
    // the application object is destroyed.
    static const bool dropsAtExit = [] {
        qAddPostRoutine(dropSurface);
        return true;
    }();
    Q_UNUSED(dropsAtExit);
    current() = std::move(surface);
}

// An empty path selects the shared printer with the PDF fallback.
void installHostPrinter() { setPrinter(std::make_shared<PainterSurface>(QString())); }

std::shared_ptr<PrinterSurface> makePdfPrinter(const QString &pdfPath)
{
    // Each call gives a separate surface with its own printer, not the one in use.
    return std::make_shared<PainterSurface>(pdfPath);
}

} // namespace platform
