#pragma once
// A printer surface that records what is drawn instead of printing, with fixed
// metrics: every character is 100 twips wide in any font, a line is 240 twips high,
// the sheet 12240 twips (8.5 inch) wide. Each operation that changes the sheet or the
// settings is recorded as one readable line:
//   FontName Arial | FontSize 9.75 | FontBold 1 | FontItalic 0 | DrawWidth 10
//   CurrentX 3000 | CurrentY 0 | Line 0,240-12240,240 | Print "text" | PrintLine "text"
//   EndDoc
// Reads (TextWidth, Width, CurrentX...) are not recorded.

#include "platform/printer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace fakes {

class FakePrinter : public platform::PrinterSurface
{
public:
    static constexpr int kCharWidth = 100;
    static constexpr int kLineHeight = 240;
    static constexpr int kSheetWidth = 12240;

    QString FontName() const override { return m_fontName; }
    void setFontName(const QString &name) override;
    double FontSize() const override { return m_fontSize; }
    void setFontSize(double points) override;
    bool FontBold() const override { return m_bold; }
    void setFontBold(bool on) override;
    bool FontItalic() const override { return m_italic; }
    void setFontItalic(bool on) override;
    int CurrentX() const override { return m_x; }
    void setCurrentX(int x) override;
    int CurrentY() const override { return m_y; }
    void setCurrentY(int y) override;
    int Width() const override { return kSheetWidth; }
    int TextWidth(const QString &text) const override { return int(text.size()) * kCharWidth; }
    int DrawWidth() const override { return m_drawWidth; }
    void setDrawWidth(int pixels) override;
    void Line(int x1, int y1, int x2, int y2) override;
    void Print(const QString &text) override;
    void PrintLine(const QString &text) override;
    void EndDoc() override;

    // Everything recorded, and the part of it since the last EndDoc.
    const QStringList &ops() const { return m_ops; }
    // The texts printed, one entry per printed line of the sheet, as a person reads
    // them: Print pieces joined, each PrintLine closing a line.
    QStringList sheetLines() const;
    int endDocs() const { return int(m_ops.count(QStringLiteral("EndDoc"))); }
    void clear() { m_ops.clear(); }
    // The next Print or PrintLine throws platform::Error, as a failing printer does.
    void failNextPrint() { m_failNext = true; }

    static std::shared_ptr<FakePrinter> install();

private:
    void record(const QString &op) { m_ops << op; }
    void failIfAsked();

    QStringList m_ops;
    QString m_fontName = QStringLiteral("Courier");
    double m_fontSize = 12;
    bool m_bold = false;
    bool m_italic = false;
    int m_x = 0;
    int m_y = 0;
    int m_drawWidth = 1;
    bool m_failNext = false;
};

} // namespace fakes
