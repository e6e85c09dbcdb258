#pragma once
// The real web view over the web engine.

#include "platform/webview.h"

#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <memory>

class QPrinter;
class QWebEnginePage;

namespace forms {
class Hourglass;
}

namespace platform {

// Makes createWebView() build engine views; GoSearch() goes to `searchPage`.
void installEngineWebViews(const QUrl &searchPage);

class EngineWebView : public WebView
{
    Q_OBJECT
public:
    explicit EngineWebView(QWidget *parent = nullptr);
    ~EngineWebView() override;

    void Navigate(const QString &address) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void Stop() override;
    void GoSearch() override;
    void shutdown() override;

    // What Ctrl+P and the page's own window.print() do: ask for a printer on the
    // shared printer object and print the displayed page to it.
    void printPage();

    // The print dialog, replaceable in tests: it gets the shared printer to set up
    // (a PDF file is chosen with setOutputFileName) and returns false for a cancel.
    using PrintDialog = std::function<bool(QPrinter &printer, QWidget *parent)>;
    static void setPrintDialog(PrintDialog dialog);

    // The engine view inside, or nullptr after shutdown().
    QWebEngineView *engineView() const { return m_view; }
    QWebEnginePage *page() const;

signals:
    // After a print job ends (also a failed one); not after a cancelled dialog.
    void printingFinished(bool ok);

private:
    void finishPrinting(bool ok, const QString &pdfFile);
    void showLostPage(const QUrl &lost);

    QPointer<QWebEngineView> m_view;
    QUrl m_lostPage; // the page whose render process ended, while its notice shows
    std::unique_ptr<forms::Hourglass> m_printBusy;
};

} // namespace platform
