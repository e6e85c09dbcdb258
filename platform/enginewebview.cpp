#include "platform/enginewebview.h"

#include "platform/forms.h"
#include "platform/hostsystem.h"
#include "platform/sharedprinter.h"
#include "platform/webaddress.h"

#include <QDesktopServices>
#include <QPrintDialog>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QApplication>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

namespace platform {

namespace {
// Given by the browser when it installs the views: the platform knows no addresses.
QUrl &searchPage()
{
    static QUrl page;
    return page;
}

void handToMailProgram(const QUrl &url)
{
    if (!QDesktopServices::openUrl(url))
        forms::MsgBox(QStringLiteral("No mail program is set up on this computer to write to \"%1\".").arg(url.path()));
}

// The page: mail-to links go to the desktop's mail program instead of loading, and
// links that ask for a new window open in this one (the windows have fixed views).
class EnginePage final : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
            // Not from inside the engine's callback: the handler may open a window.
            QTimer::singleShot(0, this, [url] { handToMailProgram(url); });
            return false;
        }
        // With file access off, the engine refuses a link from one local page to
        // another when the page itself asks. The user's click is reason enough, so
        // the view loads it instead; scripts still cannot read local files.
        if (type == NavigationTypeLinkClicked && isMainFrame && url.isLocalFile() && this->url().isLocalFile()) {
            QTimer::singleShot(0, this, [this, url] { load(url); });
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

    QWebEnginePage *createWindow(WebWindowType) override { return this; }
};

// One profile for every view, kept on disk like a desktop browser's: its cache
// folder is what the host table shows for "Temporary Internet Files".
QWebEngineProfile *suiteProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile)
        profile = new QWebEngineProfile(QString::fromLatin1(kEngineProfileName), qApp);
    return profile;
}

// Which print job is running: one at a time, since they share the printer object.
QPointer<EngineWebView> g_printingView;

EngineWebView::PrintDialog &printDialog()
{
    static EngineWebView::PrintDialog dialog;
    return dialog;
}

bool runPrintDialog(QPrinter &printer, QWidget *parent)
{
    if (printDialog())
        return printDialog()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Print"));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

EngineWebView::EngineWebView(QWidget *parent) : WebView(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    auto *page = new EnginePage(suiteProfile(), m_view);
    // Local pages may not read other local files through script, as in mainstream
    // browsers; folder listings and links between local pages still work.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    m_view->setPage(page);
    connect(m_view, &QWebEngineView::loadFinished, this, &WebView::loadFinished);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    setAccessibleName(QStringLiteral("Web page"));
    m_view->setAccessibleName(QStringLiteral("Web page"));

    auto *print = new QShortcut(QKeySequence::Print, this);
    print->setContext(Qt::WidgetWithChildrenShortcut);
    connect(print, &QShortcut::activated, this, &EngineWebView::printPage);
    // The page's own window.print() takes the same road; the dialog must not open
    // inside the engine's callback.
    connect(page, &QWebEnginePage::printRequested, this, [this] { QTimer::singleShot(0, this, &EngineWebView::printPage); });
    connect(m_view, &QWebEngineView::printFinished, this, [this](bool ok) { finishPrinting(ok, {}); });
    // Pages go before their profile, which the application object owns.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &EngineWebView::shutdown);
    connect(page, &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString &file, bool ok) { finishPrinting(ok, file); });
    // A page whose render process died stays blank and takes no input; say so in the
    // view, and let Reload bring the page itself back (not the notice).
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus || !m_view)
                    return;
                const QUrl lost = m_view->url();
                QTimer::singleShot(0, this, [this, lost] { showLostPage(lost); });
            });
}

void EngineWebView::showLostPage(const QUrl &lost)
{
    if (!m_view)
        return;
    m_lostPage = lost;
    m_view->setHtml(QStringLiteral("<!DOCTYPE html><title>Page stopped</title><p>The page \"%1\" stopped working "
                                   "because the process showing it ended.</p><p>Press Reload to show it again.</p>")
                        .arg(lost.toDisplayString().toHtmlEscaped()));
}

EngineWebView::~EngineWebView() = default;

QWebEnginePage *EngineWebView::page() const { return m_view ? m_view->page() : nullptr; }

void EngineWebView::Navigate(const QString &address)
{
    if (!m_view)
        return;
    if (isMailtoAddress(address)) {
        handToMailProgram(QUrl(address.trimmed()));
        return;
    }
    m_lostPage.clear();
    const QUrl url = webViewUrl(address, [](const QString &path) { return hostSystem().resolvePath(path); });
    if (!url.isValid()) {
        m_view->setHtml(QStringLiteral("<!DOCTYPE html><title>Cannot open</title><p>The address \"%1\" is not valid.</p>")
                            .arg(address.toHtmlEscaped()));
        return;
    }
    m_view->load(url);
}

void EngineWebView::GoBack()
{
    m_lostPage.clear();
    if (m_view && m_view->history()->canGoBack())
        m_view->back();
}

void EngineWebView::GoForward()
{
    m_lostPage.clear();
    if (m_view && m_view->history()->canGoForward())
        m_view->forward();
}

void EngineWebView::Refresh()
{
    if (!m_view)
        return;
    if (m_lostPage.isValid() && !m_lostPage.isEmpty()) {
        m_view->load(std::exchange(m_lostPage, QUrl()));
        return;
    }
    m_view->reload();
}

void EngineWebView::Stop()
{
    if (m_view)
        m_view->stop();
}

void EngineWebView::GoSearch()
{
    if (m_view)
        m_view->load(searchPage());
}

void EngineWebView::shutdown()
{
    if (!m_view)
        return;
    m_view->stop();
    // A print job of this view is abandoned with it, without a message.
    if (g_printingView == this) {
        g_printingView = nullptr;
        m_printBusy.reset();
        emit printingFinished(false);
    }
    delete m_view; // its page goes with it, at once: a hidden window runs nothing
}

void EngineWebView::setPrintDialog(PrintDialog dialog) { printDialog() = std::move(dialog); }

void EngineWebView::printPage()
{
    if (!m_view)
        return;
    if (g_printingView) {
        forms::MsgBox(QStringLiteral("A page is being printed. Try again when it has finished."));
        return;
    }
    QPrinter &printer = sharedPrinter();
    const QPointer<EngineWebView> self(this);
    g_printingView = this; // also while the dialog is open: a second Ctrl+P waits
    const bool accepted = runPrintDialog(printer, window());
    if (!self)
        return;
    if (!accepted || !m_view) {
        g_printingView = nullptr;
        return;
    }
    m_printBusy = std::make_unique<forms::Hourglass>();
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        m_view->page()->printToPdf(printer.outputFileName(), printer.pageLayout(), printer.pageRanges());
    else
        m_view->print(&printer);
}

void EngineWebView::finishPrinting(bool ok, const QString &pdfFile)
{
    if (g_printingView != this)
        return;
    g_printingView = nullptr;
    m_printBusy.reset();
    if (!ok) {
        forms::MsgBox(pdfFile.isEmpty() ? QStringLiteral("The page could not be printed.")
                                        : QStringLiteral("The page could not be printed to \"%1\".").arg(pdfFile));
    }
    emit printingFinished(ok);
}

void installEngineWebViews(const QUrl &searchPageAddress)
{
    searchPage() = searchPageAddress;
    setWebViewFactory([](QWidget *parent) -> WebView * { return new EngineWebView(parent); });
}

} // namespace platform
