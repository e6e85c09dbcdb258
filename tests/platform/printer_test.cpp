// The real printer surface's bookkeeping in twips, writing to a PDF file: where the
// position goes after each operation, what a job is, and that fonts stay set.
#include "platform/printer.h"

#include "platform/error.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PrinterSurface, PositionFollowsPrintsLineEndsAndLines)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    auto surface = platform::makePdfPrinter(pdf);
    platform::PrinterSurface &p = *surface;
    p.setFontName(QStringLiteral("Arial"));
    p.setFontSize(9.75);
    EXPECT_DOUBLE_EQ(p.FontSize(), 9.75);
    EXPECT_GT(p.Width(), 11000); // A4 or Letter: more than 7.6 inch
    const int word = p.TextWidth(QStringLiteral("word"));
    EXPECT_GT(word, 0);
    EXPECT_GT(p.TextWidth(QStringLiteral("wordword")), word);
    // Several lines measure as the widest of them.
    EXPECT_EQ(p.TextWidth(QStringLiteral("word\r\nwordword\nw")), p.TextWidth(QStringLiteral("wordword")));
    p.setFontBold(true);
    EXPECT_GT(p.TextWidth(QStringLiteral("word")), word);
    p.setFontBold(false);

    p.Print(QStringLiteral("word"));
    EXPECT_EQ(p.CurrentX(), word);
    EXPECT_EQ(p.CurrentY(), 0);
    p.PrintLine();
    EXPECT_EQ(p.CurrentX(), 0);
    const int lineHeight = p.CurrentY();
    EXPECT_GT(lineHeight, 150); // 9.75 points is 195 twips; a line is a little more
    EXPECT_LT(lineHeight, 300);

    // A line break inside a printed text starts a new line on the sheet.
    p.Print(QStringLiteral("one\r\ntwo"));
    EXPECT_EQ(p.CurrentY(), 2 * lineHeight);
    EXPECT_EQ(p.CurrentX(), p.TextWidth(QStringLiteral("two")));

    p.setDrawWidth(10);
    p.Line(0, 5000, p.Width(), 5000);
    EXPECT_EQ(p.CurrentX(), p.Width());
    EXPECT_EQ(p.CurrentY(), 5000);

    p.EndDoc();
    QFile out(pdf);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF")); // the job is complete
    EXPECT_EQ(p.CurrentX(), 0);
    EXPECT_EQ(p.CurrentY(), 0);
    EXPECT_EQ(p.FontName(), QStringLiteral("Arial")); // fonts outlast the job
    EXPECT_EQ(p.DrawWidth(), 10);
}

TEST(PrinterSurface, EndDocWithNothingDrawnSendsNothingAndAnUnwritableTargetIsAnError)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    auto surface = platform::makePdfPrinter(pdf);
    surface->EndDoc();
    EXPECT_FALSE(QFile::exists(pdf));

    auto broken = platform::makePdfPrinter(dir.filePath(QStringLiteral("no/such/folder/out.pdf")));
    EXPECT_THROW(broken->Print(QStringLiteral("x")), platform::Error);
    EXPECT_NO_THROW(broken->EndDoc()); // the failed job was dropped
}
