// Benchmark: print 1,000 selected messages of the list window to PDF through the
// printer surface (File > Print Message, messages from the in-memory mailbox), against
// a bare program that draws the same header blocks and wrapped bodies with QPainter
// into a PDF. Each side runs in a child process of its own, several times, so its
// peak memory is its own. Prints medians and the ratio; asserts nothing.
#include "bench/benchstats.h"

#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/mailforms.h"
#include "mail/module1.h"
#include "platform/forms.h"
#include "platform/printer.h"
#include "support/fakemailengine.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMdiArea>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// The mailbox size on the suite side and the number of samples on the baseline side; runSuite also
// requires the list to show exactly this many lines.
constexpr int kMessages = 1000;
// Each side runs this many times, and the median of the runs is reported; with three runs that is
// the middle value.
constexpr int kRuns = 3;

// One message's header fields and body, built by sample() so both sides print identical text.
struct Sample {
    QString from, to, cc, subject, date, body;
};

// The same texts on both sides: a few paragraphs of ordinary words per message.
Sample sample(int i)
{
    // 22 entries ("the" appears twice); because 7 and 22 share no factor, stepping by 7 modulo 22
    // visits every entry before the order repeats.
    static const char *const kWords[] = {"the", "meeting", "moved", "to", "Thursday", "afternoon", "please",
                                         "bring", "your", "notes", "and", "the", "quarterly", "figures",
                                         "we", "will", "review", "budget", "plans", "for", "next", "year"};
    QStringList paragraphs;
    // w starts at the message number and keeps counting across all three paragraphs, so messages
    // differ: message 0 opens with "the", message 1 with index 7, "bring".
    int w = i;
    for (int p = 0; p < 3; ++p) {
        QStringList words;
        for (int k = 0; k < 60; ++k)
            words << QLatin1String(kWords[(w++ * 7) % int(std::size(kWords))]);
        // Each paragraph is 60 words joined by single spaces, ending in a period.
        paragraphs << words.join(QLatin1Char(' ')) + QLatin1Char('.');
    }
    // Paragraphs are joined by a blank CRLF line; runBaseline splits the body only on spaces, so
    // those breaks stay inside the word that spans them.
    return {QStringLiteral("Sender %1").arg(i), QStringLiteral("Bob Baker"), QStringLiteral("Dee Dale"),
            QStringLiteral("Status report number %1").arg(i), QStringLiteral("Tuesday, March 2, 1999, 3:05PM"),
            paragraphs.join(QStringLiteral("\r\n\r\n"))};
}

// Elapsed nanoseconds as fractional seconds.
double seconds(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e9; }

// The suite: log on to a mailbox of kMessages, select every line, File > Print Message.
double runSuite(const QString &pdf)
{
    // Every message carries the texts of sample(i), is marked read and has one To and one Cc
    // recipient.
    fakes::FakeMailbox mailbox;
    for (int i = 0; i < kMessages; ++i) {
        const Sample s = sample(i);
        fakes::FakeMessage m;
        m.fromName = s.from;
        m.subject = s.subject;
        m.text = s.body;
        m.unread = false;
        m.recipients = {{messaging::RecipientType::To, s.to, QStringLiteral("bob@example.org")},
                        {messaging::RecipientType::Cc, s.cc, QStringLiteral("dee@example.org")}};
        mailbox.add(m);
    }
    // The PDF printer at the child's output path is installed before the mail forms are registered
    // and the desk is made.
    platform::setPrinter(platform::makePdfPrinter(pdf));
    registerMailForms();
    Maildesk *desk = forms::runtime().get<Maildesk>();
    forms::runtime().show(desk);
    // Logging on is expected to load the list window; loaded<MailLst>() is then checked for
    // presence and the full count.
    desk->Logon->trigger();
    MailLst *list = forms::runtime().loaded<MailLst>();
    if (!list || list->MList->count() != kMessages) {
        std::fprintf(stderr, "the list did not fill\n");
        // A negative time is the failure signal; main turns it into exit code 1.
        return -1;
    }
    list->MList->selectAll();
    desk->mdiArea->setActiveSubWindow(list);
    // Pending events run here so that selection and activation are settled before the timer
    // starts.
    QCoreApplication::processEvents();
    // Only the Print Message action is timed; filling the mailbox and logging on are left out.
    QElapsedTimer t;
    t.start();
    desk->PrintMessage->trigger();
    const double s = seconds(t);
    forms::runtime().end();
    return s;
}

// The floor: the same texts drawn with QPainter into a PDF, wrapped word by word.
double runBaseline(const QString &pdf)
{
    // Samples are built before the timer starts, so text generation is not counted.
    std::vector<Sample> samples;
    for (int i = 0; i < kMessages; ++i)
        samples.push_back(sample(i));
    QElapsedTimer t;
    t.start();
    QPrinter printer(QPrinter::HighResolution);
    // All lengths below are device pixels at 300 dpi.
    printer.setResolution(300);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QPainter painter(&printer);
    QFont header(QStringLiteral("Arial"));
    header.setPointSizeF(9.75);
    header.setBold(true);
    QFont bodyFont = header;
    bodyFont.setBold(false);
    const QFontMetricsF hm(header, &printer), bm(bodyFont, &printer);
    // Width comes from the full page rectangle and height from the paintable one; y runs from 0 to
    // height on each page.
    const double width = printer.pageLayout().fullRectPixels(printer.resolution()).width();
    const double height = printer.pageLayout().paintRectPixels(printer.resolution()).height();
    // The value column starts at the width of 30 spaces in the bold header font.
    const double valueX = hm.horizontalAdvance(QString(30, QLatin1Char(' ')));
    // Lines wrap before the right edge less the width of eight Z's in the body font.
    const double right = width - bm.horizontalAdvance(QStringLiteral("ZZZZZZZZ"));
    double y = 0;
    // Starts a new page when the next line would pass the bottom, resetting y to 0.
    auto room = [&](double lineHeight) {
        if (y + lineHeight > height) {
            printer.newPage();
            y = 0;
        }
    };
    for (const Sample &s : samples) {
        room(hm.lineSpacing());
        // A 10-pixel rule opens each message, followed by five header rows.
        painter.setPen(QPen(Qt::black, 10));
        painter.drawLine(QPointF(0, y), QPointF(width, y));
        y += hm.lineSpacing();
        painter.setFont(header);
        const QString rows[][2] = {{QStringLiteral("From:"), s.from}, {QStringLiteral("To:"), s.to},
                                   {QStringLiteral("Cc:"), s.cc}, {QStringLiteral("Subject:"), s.subject},
                                   {QStringLiteral("Date:"), s.date}};
        for (const auto &row : rows) {
            room(hm.lineSpacing());
            painter.drawText(QPointF(0, y + hm.ascent()), row[0]);
            painter.drawText(QPointF(valueX, y + hm.ascent()), row[1]);
            y += hm.lineSpacing();
        }
        // One blank header line, then a 5-pixel rule; the pen goes back to the default width for
        // the body.
        y += hm.lineSpacing();
        painter.setPen(QPen(Qt::black, 5));
        painter.drawLine(QPointF(0, y), QPointF(width, y));
        painter.setPen(Qt::black);
        painter.setFont(bodyFont);
        y += bm.lineSpacing();
        QString line;
        double x = 0;
        // A word's width is tested without its leading space but added with it; the non-empty
        // check means an over-long word still gets a line of its own.
        for (const QString &word : s.body.split(QLatin1Char(' '))) {
            const double w = bm.horizontalAdvance(word);
            if (x + w > right && !line.isEmpty()) {
                room(bm.lineSpacing());
                painter.drawText(QPointF(0, y + bm.ascent()), line);
                y += bm.lineSpacing();
                line.clear();
                x = 0;
            }
            line += QLatin1Char(' ') + word;
            x += bm.horizontalAdvance(QLatin1Char(' ') + word);
        }
        // The last, partly filled line of each body.
        room(bm.lineSpacing());
        painter.drawText(QPointF(0, y + bm.ascent()), line);
        y += bm.lineSpacing();
    }
    // Ending the painter finishes the PDF before the timer is read, so writing the file is
    // counted.
    painter.end();
    return seconds(t);
}

// Runs one side in a child process; returns {seconds, peak MB, pages' file size KB}.
bool runChild(const QString &mode, double *secs, long *rssMb, qint64 *kb)
{
    // The temporary folder and its PDF are removed when this function returns, after the size is
    // read.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QProcess child;
    // The child is this same program with two arguments, which takes the single-run branch in
    // main.
    child.start(QCoreApplication::applicationFilePath(), {mode, pdf});
    // Waits up to 600,000 ms (ten minutes); a timeout or a non-zero exit counts as failure.
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s run failed: %s\n", qPrintable(mode), child.readAllStandardError().constData());
        return false;
    }
    // The child prints "seconds peakMB", so the first two space-separated fields are used.
    const QStringList parts = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char(' '));
    if (parts.size() < 2)
        return false;
    *secs = parts[0].toDouble();
    *rssMb = parts[1].toLong();
    *kb = QFileInfo(pdf).size() / 1024;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QApplication so no display is needed; child processes inherit it through the
    // environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Program name, mode and PDF path: the child's single run. Any mode other than "suite" runs
    // the baseline.
    if (args.size() == 3) {
        // Message boxes print their text to stderr instead of waiting for a press.
        forms::setMessageBoxPresenter([](const QString &text) {
            if (!text.isEmpty())
                std::fprintf(stderr, "message box: %s\n", qPrintable(text));
        });
        const double s = args[1] == QLatin1String("suite") ? runSuite(args[2]) : runBaseline(args[2]);
        if (s < 0)
            return 1;
        // The line runChild parses.
        std::printf("%.4f %ld\n", s, benchstats::maxRssMb());
        return 0;
    }

    std::printf("Printing %d selected messages to PDF, median of %d runs each (shared machine: "
                "figures vary with its load)\n",
                kMessages, kRuns);
    std::vector<double> suiteTimes, baseTimes;
    std::vector<double> suiteRss, baseRss;
    qint64 suiteKb = 0, baseKb = 0;
    // Each round runs the baseline, then the suite; any failed run ends the benchmark with exit
    // code 1. File sizes keep the last round's values.
    for (int i = 0; i < kRuns; ++i) {
        double s;
        long r;
        if (!runChild(QStringLiteral("baseline"), &s, &r, &baseKb))
            return 1;
        baseTimes.push_back(s);
        baseRss.push_back(r);
        if (!runChild(QStringLiteral("suite"), &s, &r, &suiteKb))
            return 1;
        suiteTimes.push_back(s);
        suiteRss.push_back(r);
    }
    const double st = benchstats::median(suiteTimes), bt = benchstats::median(baseTimes);
    const double sr = benchstats::median(suiteRss), br = benchstats::median(baseRss);
    std::printf("  QPainter into PDF directly:   %7.3f s  peak %5.0f MB  file %lld KB\n", bt, br, (long long)baseKb);
    std::printf("  Print Message, 1,000 lines:   %7.3f s  peak %5.0f MB  file %lld KB\n", st, sr, (long long)suiteKb);
    // Above 1 means the suite takes longer or peaks higher than direct painting.
    std::printf("  ratio (suite / direct):       %7.2fx time   %5.2fx memory\n", st / bt, sr / br);
    std::printf("  (the suite's peak includes the mail window, its list of 1,000 lines and the mailbox)\n");
    return 0;
}
