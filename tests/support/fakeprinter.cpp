/*
 * Records each setter and drawing call as one text line in m_ops while keeping the pen where a
 * real surface would leave it: Print moves CurrentX by the text width, PrintLine returns to x 0
 * one line lower, Line leaves the pen at its end point and EndDoc resets it to 0,0. failNextPrint
 * arms one error that the next Print or PrintLine throws before recording anything. sheetLines
 * rebuilds the printed text from the recorded lines.
 */
#include "fakeprinter.h"

#include "platform/error.h"

namespace fakes {

void FakePrinter::setFontName(const QString &name)
{
    m_fontName = name;
    record(QStringLiteral("FontName ") + name);
}

void FakePrinter::setFontSize(double points)
{
    m_fontSize = points;
    record(QStringLiteral("FontSize ") + QString::number(points));
}

void FakePrinter::setFontBold(bool on)
{
    m_bold = on;
    record(QStringLiteral("FontBold %1").arg(int(on)));
}

void FakePrinter::setFontItalic(bool on)
{
    m_italic = on;
    record(QStringLiteral("FontItalic %1").arg(int(on)));
}

void FakePrinter::setCurrentX(int x)
{
    m_x = x;
    record(QStringLiteral("CurrentX %1").arg(x));
}

void FakePrinter::setCurrentY(int y)
{
    m_y = y;
    record(QStringLiteral("CurrentY %1").arg(y));
}

void FakePrinter::setDrawWidth(int pixels)
{
    m_drawWidth = pixels;
    record(QStringLiteral("DrawWidth %1").arg(pixels));
}

void FakePrinter::Line(int x1, int y1, int x2, int y2)
{
    record(QStringLiteral("Line %1,%2-%3,%4").arg(x1).arg(y1).arg(x2).arg(y2));
    m_x = x2;
    m_y = y2;
}

void FakePrinter::failIfAsked()
{
    if (m_failNext) {
        m_failNext = false;
        // Thrown before record, so the failed text never reaches ops or sheetLines; the flag is
        // cleared first, so only one call fails.
        throw platform::Error(platform::errors::PrinterError, QStringLiteral("The printer is out of paper."));
    }
}

void FakePrinter::Print(const QString &text)
{
    failIfAsked();
    record(QStringLiteral("Print \"%1\"").arg(text));
    // From x 0, Print "ab" leaves CurrentX at 200 (2 characters × 100).
    m_x += TextWidth(text);
}

void FakePrinter::PrintLine(const QString &text)
{
    failIfAsked();
    record(QStringLiteral("PrintLine \"%1\"").arg(text));
    m_x = 0;
    m_y += kLineHeight;
}

void FakePrinter::EndDoc()
{
    record(QStringLiteral("EndDoc"));
    m_x = 0;
    m_y = 0;
}

QStringList FakePrinter::sheetLines() const
{
    QStringList lines;
    QString current;
    for (const QString &op : m_ops) {
        if (op.startsWith(QLatin1String("Print \"")))
            current += op.mid(7).chopped(1);
        else if (op.startsWith(QLatin1String("PrintLine \""))) {
            lines << current + op.mid(11).chopped(1);
            current.clear();
        }
    }
    // Print pieces with no closing PrintLine still make a last line; EndDoc does not split lines.
    if (!current.isEmpty())
        lines << current;
    return lines;
}

std::shared_ptr<FakePrinter> FakePrinter::install()
{
    auto fake = std::make_shared<FakePrinter>();
    platform::setPrinter(fake);
    return fake;
}

} // namespace fakes
