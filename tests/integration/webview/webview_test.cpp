// The engine web view against the real engine, offscreen, with local pages only.

#include "platform/enginewebview.h"
#include "platform/forms.h"
#include "platform/hostsystem.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <optional>
#include <csignal>
#include <unistd.h>

using platform::EngineWebView;

// Readable failure messages for QString comparisons.
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Upper bound for every wait in these tests; a wait that runs out makes its check fail instead of
// hanging the run.
constexpr int kWaitMs = 30000;

// The engine's sandbox refuses to run as root (CI); only then is it turned off, for
// these tests, before the engine starts.
const bool g_sandboxChecked = [] {
    // The views' profile lives on disk: keep it out of the user's own folders.
    QStandardPaths::setTestModeEnabled(true);
    // The variable is changed only when running as root and not already set, so a value set by
    // whoever started the tests is kept.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The value is never read; defining it runs the lambda during static initialisation, before
    // any test creates an engine view.
    return true;
}();

// Receives what the desktop would hand to its mail program.
class MailHandler : public QObject
{
    Q_OBJECT
public:
    // URLs in the order they arrived; tests count the entries to know how many mailto links
    // reached the desktop handler.
    QList<QUrl> received;
public slots:
    // QDesktopServices finds this slot by the name given in SetUp, so renaming it breaks the
    // handler without a compile error.
    void handle(const QUrl &url) { received << url; }
};

// Each test gets a fresh temporary folder of pages, a host system whose C: drive is that folder,
// captured message boxes, a captured mailto handler and a shown view.
class WebViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every page, PDF and listing below lives in this folder.
        ASSERT_TRUE(m_dir.isValid());
        // one.html has a relative link to two.html (id next) and a mailto link (id mail); tests
        // click these by id.
        writeFile(QStringLiteral("pages/one.html"),
                  "<!DOCTYPE html><title>Page One</title><body><p>First local page</p>"
                  "<a id=next href=\"two.html\">next</a> <a id=mail href=\"mailto:someone@mail.example?subject=Hi\">write</a>"
                  "</body>");
        writeFile(QStringLiteral("pages/two.html"),
                  "<!DOCTYPE html><title>Page Two</title><body><p>Second local page</p></body>");
        // The file snoop.html tries to read; if the read worked, its text would show up in the
        // title.
        writeFile(QStringLiteral("pages/secret.txt"), "the secret text");
        // The script sets the title to "read:" plus the file's text on success, or to "blocked" on
        // a request error or a thrown exception; tests wait for the title to leave "waiting".
        writeFile(QStringLiteral("pages/snoop.html"),
                  "<!DOCTYPE html><title>waiting</title><body><script>"
                  "const x = new XMLHttpRequest();"
                  "x.onload = () => { document.title = 'read:' + x.responseText; };"
                  "x.onerror = () => { document.title = 'blocked'; };"
                  "try { x.open('GET', 'secret.txt'); x.send(); } catch (e) { document.title = 'blocked'; }"
                  "</script></body>");
        // These two lines are what pdftotext must find in each printed PDF.
        writeFile(QStringLiteral("pages/print.html"),
                  "<!DOCTYPE html><title>Print</title><body><h1>Quarterly marmalade report</h1>"
                  "<p>Seventeen jars of orange</p></body>");
        // The C: drive of these tests is the temporary folder.
        platform::setHostSystem(std::make_shared<platform::HostSystem>(
            std::vector<platform::HostSystem::Place>{{QStringLiteral("C:\\"), m_dir.path()},
                                                     {QStringLiteral("C:\\My Documents"), m_dir.filePath(QStringLiteral("pages"))}},
            std::vector<platform::HostSystem::Program>{}, QStringList{QStringLiteral("c: [test]")}, QString()));
        // Message boxes are collected instead of shown, so nothing blocks and tests can assert
        // that none appeared.
        forms::setMessageBoxPresenter([this](const QString &text) { m_messages << text; });
        // mailto URLs opened through QDesktopServices go to m_mail and never reach the real
        // desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &m_mail, "handle");

        // Created only after the host system and handlers are in place, so the view starts with
        // them.
        m_view = new EngineWebView;
        m_view->resize(800, 600);
        m_view->show();
        // Mouse clicks, key presses and focus in later tests need a window that is actually on
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view));
    }

    // Undoes the process-wide mailto handler and print dialog so they cannot leak into the next
    // test; SetUp replaces the host system and the message presenter anyway.
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        // An empty function clears the print dialog hook.
        EngineWebView::setPrintDialog({});
        // m_view is a QPointer, so if the view was already destroyed this deletes null, which does
        // nothing.
        delete m_view;
    }

    void writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        // Creates the pages folder for names such as "pages/one.html".
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // A failed ASSERT here returns only from this helper; the test itself carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // The absolute host path, used to navigate without going through the C: mapping.
    QString pagePath(const char *name) const { return m_dir.filePath(QStringLiteral("pages/") + QLatin1String(name)); }

    // Runs an action that starts one load and returns whether that load succeeded.
    // Only a load that starts after the action counts, and only once the page has
    // settled: on a loaded machine the end of an earlier load (the new view's first,
    // empty page, or one the action cut short) can arrive after the action, and taking
    // it would read the wrong page.
    bool loads(const std::function<void()> &action)
    {
        QWebEnginePage *page = m_view->page();
        // Guards against a loadFinished that belongs to a load begun before the action.
        bool started = false;
        std::optional<bool> result;
        const QMetaObject::Connection onStart = QObject::connect(page, &QWebEnginePage::loadStarted, [&] {
            started = true;
            // A load that starts again (for example one replaced by another) must deliver its own
            // finish before it counts.
            result.reset();
        });
        const QMetaObject::Connection onFinish = QObject::connect(page, &QWebEnginePage::loadFinished, [&](bool ok) {
            // A finish that arrives before any start inside this call is dropped, such as the late
            // end of the view's first empty page.
            if (started)
                result = ok;
        });
        action();
        // A result alone is not enough; the page must also have stopped loading, or a follow-on
        // load could still change what the test reads.
        const bool settled = QTest::qWaitFor([&] { return result.has_value() && !page->isLoading(); }, kWaitMs);
        // The lambdas capture locals by reference, so they must be disconnected before those
        // locals go out of scope.
        QObject::disconnect(onStart);
        QObject::disconnect(onFinish);
        // A timeout gives false; when settled is true, result always holds a value.
        return settled && *result;
    }

    QString evaluate(const QString &script)
    {
        // Stays "<no answer>" if the engine does not answer within kWaitMs.
        QString result = QStringLiteral("<no answer>");
        bool done = false;
        // The callback runs from the event loop that qWaitFor spins, and not before.
        m_view->page()->runJavaScript(script, [&](const QVariant &v) {
            result = v.toString();
            done = true;
        });
        (void)QTest::qWaitFor([&] { return done; }, kWaitMs);
        return result;
    }

    // A real mouse click in the middle of the element with that id.
    void clickElement(const QString &id)
    {
        // Returns the centre of the element's box as "x,y" in viewport pixels, e.g. a box at x 10,
        // width 40, y 20, height 16 gives "30,28".
        const QStringList xy = evaluate(QStringLiteral("(() => { const r = document.getElementById('%1').getBoundingClientRect();"
                                                       " return Math.round(r.x + r.width / 2) + ',' + Math.round(r.y + r.height / 2); })()")
                                            .arg(id))
                                   .split(QLatin1Char(','));
        // For an unknown id the script throws, the answer is an empty string and split gives one
        // part, so the click is never sent to a wrong point.
        ASSERT_EQ(xy.size(), 2);
        // The focus proxy is the widget that takes the engine view's input, so the click follows
        // the real input path, which the engine counts as a user gesture.
        QWidget *target = m_view->engineView()->focusProxy();
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(xy[0].toInt(), xy[1].toInt()));
    }

    // Gives an empty string when the document has no body yet.
    QString bodyText() { return evaluate(QStringLiteral("document.body ? document.body.innerText : ''")); }
    QString title() const { return m_view->page()->title(); }
    QUrl url() const { return m_view->page()->url(); }

    // Removed, with all written pages and PDFs, when the fixture is destroyed.
    QTemporaryDir m_dir;
    QPointer<EngineWebView> m_view;
    MailHandler m_mail;
    QStringList m_messages;
};

} // namespace

TEST_F(WebViewTest, LocalPagesLoadAndHistoryMovesOnlyWhereItCan)
{
    ASSERT_TRUE(loads([&] { m_view->Navigate(pagePath("one.html")); }));
    EXPECT_EQ(title(), QStringLiteral("Page One"));
    EXPECT_TRUE(bodyText().contains(QStringLiteral("First local page")));

    // Nothing behind the first page: Back does nothing, and the next load is the
    // second history entry.
    m_view->GoBack();
    // The same folder as pagePath, reached through the "C:\My Documents" mapping; a count of 2
    // below shows that the earlier GoBack added nothing.
    ASSERT_TRUE(loads([&] { m_view->Navigate(QStringLiteral("C:\\My Documents\\two.html")); }));
    EXPECT_EQ(title(), QStringLiteral("Page Two"));
    EXPECT_EQ(m_view->engineView()->history()->count(), 2);

    ASSERT_TRUE(loads([&] { m_view->GoBack(); }));
    EXPECT_EQ(title(), QStringLiteral("Page One"));
    ASSERT_TRUE(loads([&] { m_view->GoForward(); }));
    EXPECT_EQ(title(), QStringLiteral("Page Two"));

    // Nothing ahead of the last page: Forward does nothing, so Back lands on page one.
    m_view->GoForward();
    ASSERT_TRUE(loads([&] { m_view->GoBack(); }));
    EXPECT_EQ(title(), QStringLiteral("Page One"));
    // Index 0 confirms that the GoForward past the end did not move.
    EXPECT_EQ(m_view->engineView()->history()->currentItemIndex(), 0);

    // Refresh reloads the current entry, page one, and still counts as a load.
    ASSERT_TRUE(loads([&] { m_view->Refresh(); }));
    EXPECT_EQ(title(), QStringLiteral("Page One"));
}

TEST_F(WebViewTest, DrivePathsShowFolderListingsThatLinkToLocalPages)
{
    // Each form the windows pass: a folder with and without its trailing backslash,
    // mixed case, and the drive list's own entry.
    const struct {
        const char *address;
        const char *listed;
    } cases[] = {
        {"C:\\pages", "one.html"},
        {"c:\\pages\\", "two.html"},
        {"C:\\MY DOCUMENTS\\", "snoop.html"},
        {"c: [test]", "pages"},
        {"c:\\", "pages"},
    };
    // Each address must give a file: URL whose listing names the expected entry.
    for (const auto &c : cases) {
        // Names the failing address in any assertion message.
        SCOPED_TRACE(c.address);
        ASSERT_TRUE(loads([&] { m_view->Navigate(QString::fromLatin1(c.address)); }));
        EXPECT_EQ(url().scheme(), QStringLiteral("file"));
        EXPECT_TRUE(bodyText().contains(QLatin1String(c.listed))) << bodyText().toStdString();
    }

    // A link in a listing leads to the local page, with script access to files off.
    ASSERT_TRUE(loads([&] { m_view->Navigate(QStringLiteral("C:\\pages")); }));
    // The click inside the script starts the load; the trailing 1 gives the script a result so
    // evaluate returns at once.
    ASSERT_TRUE(loads([&] {
        // If no link ends in "/one.html", find returns undefined, click throws, no load starts and
        // loads fails.
        evaluate(QStringLiteral("Array.from(document.querySelectorAll('a')).find(a => a.href.endsWith('/one.html')).click(); 1"));
    }));
    EXPECT_EQ(title(), QStringLiteral("Page One"));
    ASSERT_TRUE(loads([&] { evaluate(QStringLiteral("document.getElementById('next').click(); 1")); }));
    EXPECT_EQ(title(), QStringLiteral("Page Two"));

    // A host path is a listing too.
    ASSERT_TRUE(loads([&] { m_view->Navigate(m_dir.filePath(QStringLiteral("pages"))); }));
    EXPECT_TRUE(bodyText().contains(QStringLiteral("one.html")));
}

TEST_F(WebViewTest, SearchGoesToThePageGivenWhenTheViewsWereInstalled)
{
    // Called on a view that already exists, so this also shows that the search page applies to
    // views created before the call.
    platform::installEngineWebViews(QUrl::fromLocalFile(pagePath("two.html")));
    ASSERT_TRUE(loads([&] { m_view->GoSearch(); }));
    EXPECT_EQ(title(), QStringLiteral("Page Two"));
}

TEST_F(WebViewTest, LocalPagesCannotReadOtherLocalFiles)
{
    ASSERT_TRUE(loads([&] { m_view->Navigate(pagePath("snoop.html")); }));
    // The request finishes after the page load, so the title is checked only once the script has
    // changed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return title() != QStringLiteral("waiting"); }, kWaitMs));
    EXPECT_EQ(title(), QStringLiteral("blocked"));
}

TEST_F(WebViewTest, MailToGoesToTheMailHandlerAndThePageStays)
{
    ASSERT_TRUE(loads([&] { m_view->Navigate(pagePath("one.html")); }));

    // Typed, with the case and blanks a user might give it.
    m_view->Navigate(QStringLiteral(" MailTo:typed@mail.example"));
    // Asserted right after Navigate with no wait: a typed mailto reaches the handler before
    // Navigate returns.
    ASSERT_EQ(m_mail.received.size(), 1);
    // For a mailto URL the path is the address, here without the leading blank or the mixed-case
    // scheme.
    EXPECT_EQ(m_mail.received.first().path(), QStringLiteral("typed@mail.example"));

    // Clicked inside the page, with the mouse: the engine hands external links on
    // only for a user's own gesture.
    clickElement(QStringLiteral("mail"));
    // Unlike the typed address, the clicked link reaches the handler asynchronously, so this waits
    // for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_mail.received.size() == 2; }, kWaitMs));
    EXPECT_EQ(m_mail.received.at(1).toString(), QStringLiteral("mailto:someone@mail.example?subject=Hi"));

    EXPECT_EQ(title(), QStringLiteral("Page One"));
    // One entry: neither mailto link added to the history.
    EXPECT_EQ(m_view->engineView()->history()->count(), 1);
    EXPECT_TRUE(bodyText().contains(QStringLiteral("First local page")));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(WebViewTest, AddressesThatCannotLoadLeaveTheViewWorking)
{
    // A loopback port nobody listens on.
    quint16 port = 0;
    {
        // The server lives only in this block; its port is released when it is destroyed, so the
        // URL points at a port with no listener.
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
    }
    const QString unreachable = QStringLiteral("http://127.0.0.1:%1/page.html").arg(port);
    // A failed load makes loads return false, once the page has settled.
    EXPECT_FALSE(loads([&] { m_view->Navigate(unreachable); }));
    // The engine's own error page says so.
    EXPECT_TRUE(bodyText().contains(QStringLiteral("127.0.0.1"))) << bodyText().toStdString();
    // A folder that is missing under the mapped C: drive fails like an unreachable host.
    EXPECT_FALSE(loads([&] { m_view->Navigate(QStringLiteral("C:\\no such folder\\")); }));
    // D: is not among the host system's places, so it fails to load.
    EXPECT_FALSE(loads([&] { m_view->Navigate(QStringLiteral("D:\\")); }));

    // Empty text is a blank page; the view still takes addresses afterwards.
    ASSERT_TRUE(loads([&] { m_view->Navigate(QString()); }));
    EXPECT_EQ(url(), QUrl(QStringLiteral("about:blank")));
    ASSERT_TRUE(loads([&] { m_view->Navigate(pagePath("two.html")); }));
    EXPECT_EQ(title(), QStringLiteral("Page Two"));
    EXPECT_TRUE(m_view->isVisible());
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(WebViewTest, ShutdownFreesThePageAtOnceAndLaterCallsDoNothing)
{
    ASSERT_TRUE(loads([&] { m_view->Navigate(pagePath("one.html")); }));
    // A QPointer becomes null once the page is destroyed, which shows whether shutdown freed it at
    // once rather than later.
    QPointer<QWebEnginePage> page = m_view->page();
    m_view->shutdown();
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(m_view->engineView(), nullptr);
    // Each of these calls after shutdown must return without crashing and without showing a
    // message box.
    m_view->Navigate(pagePath("two.html"));
    m_view->GoBack();
    m_view->GoForward();
    m_view->Refresh();
    m_view->Stop();
    m_view->GoSearch();
    m_view->printPage();
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(WebViewTest, CtrlPAndWindowPrintPrintThePageToPdf)
{
    QStringList pdfs;
    int dialogs = 0;
    // The hook replaces the print dialog: it sends each print to its own PDF file and accepts it.
    EngineWebView::setPrintDialog([&](QPrinter &printer, QWidget *) {
        ++dialogs;
        // Each printer handed to the dialog must already be set to at least 300 dpi.
        EXPECT_GE(printer.resolution(), 300);
        // out1.pdf for the first call, out2.pdf for the second, numbered by the call count.
        const QString pdf = m_dir.filePath(QStringLiteral("out%1.pdf").arg(dialogs));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        pdfs << pdf;
        return true;
    });
    ASSERT_TRUE(loads([&] { m_view->Navigate(pagePath("print.html")); }));

    m_view->activateWindow();
    m_view->setFocus();
    // Focus arrives asynchronously once the window is activated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }, kWaitMs));
    QWidget *focused = QApplication::focusWidget();
    // The focused widget must lie inside the view, so Ctrl+P goes through the view's own key
    // handling.
    ASSERT_TRUE(m_view->isAncestorOf(focused));

    QSignalSpy finished(m_view, &EngineWebView::printingFinished);
    QTest::keyClick(focused, Qt::Key_P, Qt::ControlModifier);
    // Printing ends asynchronously; the signal's argument says whether it worked.
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_TRUE(finished.first().first().toBool());

    // A print started by the page's own script takes the same path as Ctrl+P.
    evaluate(QStringLiteral("window.print(); 1"));
    // The second signal may already have arrived while evaluate was spinning the event loop, so
    // this waits only if it has not.
    ASSERT_TRUE(finished.count() == 2 || finished.wait(kWaitMs));
    EXPECT_TRUE(finished.at(1).first().toBool());
    ASSERT_EQ(pdfs.size(), 2);

    for (const QString &pdf : pdfs) {
        SCOPED_TRACE(pdf.toStdString());
        QProcess text;
        // PDFTOTEXT is a build-time macro naming the program; "-" sends the extracted text to
        // standard output.
        text.start(QStringLiteral(PDFTOTEXT), {pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(kWaitMs));
        const QString content = QString::fromUtf8(text.readAllStandardOutput());
        EXPECT_TRUE(content.contains(QStringLiteral("Quarterly marmalade report"))) << content.toStdString();
        EXPECT_TRUE(content.contains(QStringLiteral("Seventeen jars of orange")));
    }
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(WebViewTest, CancelledPrintDialogPrintsNothing)
{
    EngineWebView::setPrintDialog([](QPrinter &, QWidget *) { return false; });
    ASSERT_TRUE(loads([&] { m_view->Navigate(pagePath("print.html")); }));
    QSignalSpy finished(m_view, &EngineWebView::printingFinished);
    // The dialog declines, so nothing is printed.
    m_view->printPage();
    // A second print may start at once: the first one left nothing behind.
    int asked = 0;
    // A second hook that counts its calls shows whether the next printPage reaches the dialog.
    EngineWebView::setPrintDialog([&](QPrinter &, QWidget *) { return ++asked, false; });
    m_view->printPage();
    // One call: the cancelled print did not block the next one.
    EXPECT_EQ(asked, 1);
    // A cancelled print never emits printingFinished.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(m_messages.isEmpty());
}


TEST_F(WebViewTest, PrintingThatFailsSaysSoAndTheNextPrintWorks)
{
    // The folder does not exist, so writing the PDF fails.
    const QString unwritable = m_dir.filePath(QStringLiteral("no such folder/out.pdf"));
    EngineWebView::setPrintDialog([&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(unwritable);
        return true;
    });
    ASSERT_TRUE(loads([&] { m_view->Navigate(pagePath("print.html")); }));
    QSignalSpy finished(m_view, &EngineWebView::printingFinished);
    m_view->printPage();
    ASSERT_TRUE(finished.wait(kWaitMs));
    EXPECT_FALSE(finished.first().first().toBool());
    // Exactly one message, and it names the path that could not be written.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages.first().contains(unwritable)) << m_messages.first().toStdString();

    const QString good = m_dir.filePath(QStringLiteral("good.pdf"));
    // Only the file name is set; a QPrinter file name ending in ".pdf" selects PDF output by
    // itself.
    EngineWebView::setPrintDialog([&](QPrinter &printer, QWidget *) {
        printer.setOutputFileName(good);
        return true;
    });
    m_view->printPage();
    // As in the Ctrl+P test, the second signal may already be in the spy.
    ASSERT_TRUE(finished.count() == 2 || finished.wait(kWaitMs));
    EXPECT_TRUE(finished.at(1).first().toBool());
    // A non-empty file shows that the failed print left the printer usable.
    EXPECT_TRUE(QFileInfo(good).size() > 0);
}

TEST(WebViewCache, TemporaryInternetFilesIsTheViewsOwnCacheFolder)
{
    // The real host system, not the fixture's; QStandardPaths test mode has been on since static
    // initialisation.
    const auto host = platform::HostSystem::fromHost();
    EngineWebView view;
    // The profile keeps its data on disk, so it has a cache folder to compare.
    EXPECT_FALSE(view.page()->profile()->isOffTheRecord());
    // The host path of "Temporary Internet Files" and the profile's cache path must be the same
    // folder.
    EXPECT_EQ(host->resolvePath(QStringLiteral("C:\\windows\\Temporary Internet Files\\")), view.page()->profile()->cachePath());
}

#include "webview_test.moc"

TEST_F(WebViewTest, AKilledRenderProcessIsShownAndReloadBringsThePageBack)
{
    ASSERT_TRUE(loads([&] { m_view->Navigate(pagePath("one.html")); }));
    // The process that renders the page; a pid of 0 or less would mean there is nothing to kill.
    const qint64 pid = m_view->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    // Killing it makes the view load a page of its own, which loads counts as a successful load.
    ASSERT_TRUE(loads([&] { ::kill(pid_t(pid), SIGKILL); }));
    EXPECT_EQ(title(), QStringLiteral("Page stopped"));
    EXPECT_TRUE(bodyText().contains(QStringLiteral("Press Reload"))) << bodyText().toStdString();
    EXPECT_TRUE(m_view->isVisible());

    // Refresh starts a new render process and brings back page one.
    ASSERT_TRUE(loads([&] { m_view->Refresh(); }));
    EXPECT_EQ(title(), QStringLiteral("Page One"));
    EXPECT_TRUE(bodyText().contains(QStringLiteral("First local page")));
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
}
