#pragma once
// The printer surface: the default printer seen as a drawing surface with font
// settings, a current position, text output, lines and EndDoc. Positions and sizes are
// in twips (1/1440 inch) from the top left corner of the printable area.
//
// The document opens with the first thing drawn; EndDoc sends everything drawn since
// the previous EndDoc as one job. A line that would fall below the printable area
// continues at the top of a new sheet. A printer that fails raises platform::Error;
// the surface has then dropped the document, so the next print starts a fresh one.

#include <QString>

#include <memory>

namespace platform {

class PrinterSurface
{
public:
    virtual ~PrinterSurface() = default;

    // Font settings, kept until changed. FontSize is in points and may be fractional.
    virtual QString FontName() const = 0;
    virtual void setFontName(const QString &name) = 0;
    virtual double FontSize() const = 0;
    virtual void setFontSize(double points) = 0;
    virtual bool FontBold() const = 0;
    virtual void setFontBold(bool on) = 0;
    virtual bool FontItalic() const = 0;
    virtual void setFontItalic(bool on) = 0;

    virtual int CurrentX() const = 0;
    virtual void setCurrentX(int x) = 0;
    virtual int CurrentY() const = 0;
    virtual void setCurrentY(int y) = 0;

    // The width of the whole sheet.
    virtual int Width() const = 0;
    // The width of `text` in the current font; of its widest line if it has several.
    virtual int TextWidth(const QString &text) const = 0;

    // Pen width for lines, in printer pixels.
    virtual int DrawWidth() const = 0;
    virtual void setDrawWidth(int pixels) = 0;
    // A straight black line; the current position is then (x2, y2).
    virtual void Line(int x1, int y1, int x2, int y2) = 0;

    // Prints `text` at the current position and leaves the position behind it.
    virtual void Print(const QString &text) = 0;
    // Prints `text` (possibly none) and ends the line: CurrentX goes to 0 and CurrentY
    // down by one line height of the current font.
    virtual void PrintLine(const QString &text = QString()) = 0;

    // Closes the document and sends it as one job; does nothing when nothing was drawn.
    virtual void EndDoc() = 0;
};

// The surface in use. Until main() installs the host printer, one that refuses to
// print (with an error saying no printer is set up).
PrinterSurface &printer();
void setPrinter(std::shared_ptr<PrinterSurface> surface);

// The host's default printer; a PDF file in the user's documents folder when the host
// has none, and a message box says where it went.
void installHostPrinter();

// The real surface writing every job to `pdfPath` instead of a printer (integration
// tests, benchmarks).
std::shared_ptr<PrinterSurface> makePdfPrinter(const QString &pdfPath);

} // namespace platform
