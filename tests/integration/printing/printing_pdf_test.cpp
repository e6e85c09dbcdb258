// Messages printed from the mail window through the real printer surface into PDF,
// read back as a person would read the sheets: pdftotext for the words and where they
// stand, pdffonts for the faces, pdfinfo for the sheets.
#include "mail/mailfixture.h"

#include "mail/maillst.h"
#include "platform/commondialog.h"
#include "platform/messaging.h"
#include "platform/printer.h"
#include "support/fakecommondialog.h"
#include "support/fakemailengine.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QListWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Returns the program's standard output as UTF-8, or an empty string when it cannot start, runs
// past 60 s or exits non-zero. Callers treat empty as a failure.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// -layout keeps each printed line's columns, so a header label and its value stay on one text line
// with spaces between them, as the `\s{2,}` patterns require.
QString pdfText(const QString &pdf) { return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }

// One word's box from pdftotext -bbox, in points. yMin alone is enough to group the words into
// lines, so yMax is not kept.
struct Word {
    double xMin, xMax, yMin;
    QString text;
};
// Every word with its box, and the width of the first page, in points.
QList<Word> pdfWords(const QString &pdf, double *pageWidth)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Static, so each pattern is compiled only once. Only the first page's width is read; if
    // nothing matches, the empty capture gives 0.
    static const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\""));
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    *pageWidth = page.match(html).captured(1).toDouble();
    QList<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The capture order differs from the field order: 1 is xMin, 3 is xMax, 2 is yMin.
        words << Word{m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble(), m.captured(4)};
    }
    return words;
}

// Builds numbered words with a tag, e.g. body("m0", 3) gives "m0w0 m0w1 m0w2", so each message's
// words can be found one by one in the PDF.
QString body(const QString &tag, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out << QStringLiteral("%1w%2").arg(tag).arg(i);
    return out.join(QLatin1Char(' '));
}

} // namespace

class PrintingPdfTest : public MailFixture
{
protected:
    void SetUp() override
    {
        MailFixture::SetUp();
        ASSERT_TRUE(m_out.isValid());
        pdf = m_out.filePath(QStringLiteral("job.pdf"));
        // Every print in these tests writes to job.pdf in the fixture's own temporary folder.
        platform::setPrinter(platform::makePdfPrinter(pdf));
        dialogs = fakes::FakeCommonDialog::install();
        mailbox = std::make_unique<fakes::FakeMailbox>();
        const char *names[] = {"Ann Archer", "Ben Brook", "Cat Crane", "Dan Drake"};
        for (int i = 0; i < 4; ++i) {
            fakes::FakeMessage m;
            m.fromName = QLatin1String(names[i]);
            m.subject = QStringLiteral("Subject number %1").arg(i);
            // Each body has 60 words, from m<i>w0 to m<i>w59.
            m.text = body(QStringLiteral("m%1").arg(i), 60);
            m.unread = false;
            m.recipients = {{messaging::RecipientType::To, QStringLiteral("Bob Baker"), QStringLiteral("bob@example.org")},
                            {messaging::RecipientType::Cc, QStringLiteral("Dee Dale"), QStringLiteral("dee@example.org")}};
            mailbox->add(m);
        }
        desk = openDesk();
        desk->Logon->trigger();
        list = forms::runtime().loaded<MailLst>();
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        MailFixture::TearDown();
        mailbox.reset();
        platform::setPrinter(nullptr);
        // Clears the common dialog presenter that the fake dialogs put in place during SetUp.
        platform::setCommonDialogPresenter(nullptr);
    }
    // Clearing first keeps an earlier selection out of the job. The list is made the active
    // subwindow because PrintMessage prints from the active window.
    void printLines(std::initializer_list<int> lines)
    {
        list->MList->clearSelection();
        for (int line : lines)
            list->MList->setRowSelected(line, true);
        desk->mdiArea->setActiveSubWindow(list);
        desk->PrintMessage->trigger();
    }

    QString pdf;
    std::shared_ptr<fakes::FakeCommonDialog> dialogs;
    std::unique_ptr<fakes::FakeMailbox> mailbox;
    Maildesk *desk = nullptr;
    MailLst *list = nullptr;

private:
    QTemporaryDir m_out;
};

TEST_F(PrintingPdfTest, ThreeSelectedMessagesPrintInOrderInOneFileWithHeadersOnTheirLinesAndBodiesInsideTheMargin)
{
    printLines({3, 0, 2});
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();

    const QString text = pdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    const qsizetype ann = text.indexOf(QLatin1String("Ann Archer"));
    const qsizetype cat = text.indexOf(QLatin1String("Cat Crane"));
    const qsizetype dan = text.indexOf(QLatin1String("Dan Drake"));
    EXPECT_TRUE(ann >= 0 && ann < cat && cat < dan) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("Ben Brook")));

    // Label and value on one line, the value well to the right of the label.
    for (const char *row : {"From:\\s{2,}Ann Archer", "To:\\s{2,}Bob Baker", "Cc:\\s{2,}Dee Dale",
                            "Subject:\\s{2,}Subject number 2", "Date:\\s{2,}\\S+, March 2, 1999"}) {
        EXPECT_TRUE(text.contains(QRegularExpression(QLatin1String(row)))) << row;
    }

    // The body wraps: it spans several lines, and no word passes the right margin of
    // eight capital Z in the body font (from the printable area's left edge).
    double pageWidth = 0;
    const QList<Word> words = pdfWords(pdf, &pageWidth);
    ASSERT_GT(pageWidth, 0);
    QFont bodyFont(QStringLiteral("Arial"));
    bodyFont.setPointSizeF(9.75);
    // The width of eight Z is measured in device pixels and turned into points by ×72/dpi. For
    // example, 60 px at 96 dpi gives 45 pt.
    const double margin = QFontMetricsF(bodyFont).horizontalAdvance(QStringLiteral("ZZZZZZZZ")) * 72.0
        / QFontMetricsF(bodyFont).fontDpi();
    // Starts at the page width, so the smallest xMin of any "From:" label becomes the left edge of
    // the printable area.
    double left = pageWidth;
    QSet<int> bodyLines;
    int bodyWords = 0;
    for (const Word &w : words) {
        if (w.text == QLatin1String("From:"))
            left = std::min(left, w.xMin);
        // Only message 0's body is checked; its words are the only ones starting with m0w.
        if (w.text.startsWith(QLatin1String("m0w"))) {
            ++bodyWords;
            // Words with the same rounded yMin share a line, so two or more distinct values show
            // that the body wrapped.
            bodyLines.insert(qRound(w.yMin));
            // The limit is left + pageWidth − margin, with 1 pt of slack. For example, page 612,
            // left 36 and margin 45 give 603.
            EXPECT_LE(w.xMax, left + pageWidth - margin + 1) << w.text.toStdString();
            EXPECT_LE(w.xMax, pageWidth) << w.text.toStdString();
        }
    }
    // All 60 words must be printed, so wrapping lost none of them.
    EXPECT_EQ(bodyWords, 60);
    EXPECT_GE(bodyLines.size(), 2);
}

TEST_F(PrintingPdfTest, AnItalicPrinterFontPrintsTheMessageInItalic)
{
    // The fake font dialog answers with italic Arial at 12 when FontPrt asks for the printer font.
    dialogs->pickFont(QStringLiteral("Arial"), 12, false, true);
    desk->FontPrt->trigger();
    printLines({1});
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    ASSERT_FALSE(fonts.isEmpty());
    // Skips pdffonts' two header rows and drops blank rows; the first field of each row is the
    // font name.
    const QStringList rows = fonts.split(QLatin1Char('\n')).mid(2).filter(QRegularExpression(QStringLiteral("\\S")));
    ASSERT_FALSE(rows.isEmpty()) << fonts.toStdString();
    bool boldItalic = false;
    for (const QString &row : rows) {
        const QString name = row.section(QLatin1Char(' '), 0, 0);
        // Every font in the file must be italic or oblique, including the bold one used for the
        // header block.
        EXPECT_TRUE(name.contains(QLatin1String("Italic")) || name.contains(QLatin1String("Oblique")))
            << name.toStdString();
        boldItalic = boldItalic || name.contains(QLatin1String("BoldItalic")) || name.contains(QLatin1String("BoldOblique"));
    }
    EXPECT_TRUE(boldItalic) << fonts.toStdString(); // the header block
    EXPECT_TRUE(pdfText(pdf).contains(QLatin1String("m1w59")));
}

TEST_F(PrintingPdfTest, ALongMessageContinuesOnNewSheets)
{
    fakes::FakeMessage m;
    m.fromName = QStringLiteral("Long Writer");
    m.subject = QStringLiteral("Long");
    // 3000 words force at least a second sheet; LASTWORD shows that the end of the body still
    // printed.
    m.text = body(QStringLiteral("long"), 3000) + QStringLiteral(" LASTWORD");
    mailbox->add(m);
    desk->rMsgList->trigger();
    ASSERT_EQ(list->MList->count(), 5);
    printLines({4});
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    // If pdfinfo fails or shows no Pages row, the page count reads as 0 and the check fails.
    const int pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    EXPECT_GE(pages, 2) << info.toStdString();
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QLatin1String("longw0")));
    EXPECT_TRUE(text.contains(QLatin1String("LASTWORD")));
}

TEST_F(PrintingPdfTest, WithoutAHostPrinterTheJobGoesToADocumentsPdfAndTheUserIsTold)
{
    // With a host printer, installHostPrinter would send the job to it instead of to a file.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this host has a printer";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // HOME and XDG_CONFIG_HOME point into a temporary folder, so the fallback PDF lands in its
    // Documents folder. They are put back right after printing, before any ASSERT can leave the
    // test early.
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    platform::installHostPrinter();
    printLines({0, 1});
    qputenv("HOME", oldHome);
    qputenv("XDG_CONFIG_HOME", oldConfig);

    const QStringList files = QDir(home.filePath(QStringLiteral("Documents"))).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(files.size(), 1);
    const QString saved = home.filePath(QStringLiteral("Documents/") + files.first());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().contains(saved)) << boxes.first().toStdString();
    const QString text = pdfText(saved);
    EXPECT_TRUE(text.contains(QLatin1String("Ann Archer")) && text.contains(QLatin1String("Ben Brook")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PrintingPdfTest, APrinterThatCannotPrintIsReportedAndTheWindowsStayAsTheyWere)
{
    QTemporaryDir dir;
    // The folder "missing/folder" is never created, so the printer cannot open its file.
    platform::setPrinter(platform::makePdfPrinter(dir.filePath(QStringLiteral("missing/folder/job.pdf"))));
    printLines({0, 1});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("The printer could not be opened.")});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A failed job keeps the list's selection as it was.
    EXPECT_TRUE(list->MList->isRowSelected(0) && list->MList->isRowSelected(1));

    // The next print on a working printer is a whole, fresh job.
    platform::setPrinter(platform::makePdfPrinter(pdf));
    // Only Ben's message is in the new file, so nothing from the failed job carried over.
    printLines({1});
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QLatin1String("Ben Brook")));
    EXPECT_FALSE(text.contains(QLatin1String("Ann Archer")));
}
