#pragma once
// The web view seam: the six operations the browser windows call on a view.
// The real view (platform/enginewebview.h) runs over the web engine; tests install a fake.

#include <QWidget>

#include <functional>

namespace platform {

class WebView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Interprets the text as a browser would: drive and host paths become folder
    // listings, "mailto:" goes to the desktop's mail handler, empty text shows a
    // blank page, anything else goes through the engine's completion.
    virtual void Navigate(const QString &address) = 0;
    // Does nothing when the history holds no page in that direction.
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void Refresh() = 0;
    virtual void Stop() = 0;
    // Goes to the view's own fixed search page.
    virtual void GoSearch() = 0;

    // Stops loading and frees the page at once; the widget may be deleted later.
    virtual void shutdown() {}

signals:
    // A page has finished loading (ok false for a page that could not load).
    void loadFinished(bool ok);
};

using WebViewFactory = std::function<WebView *(QWidget *parent)>;

// Creates a view through the installed factory (a view that shows nothing when none
// is installed).
WebView *createWebView(QWidget *parent);
void setWebViewFactory(WebViewFactory factory);
// Called with every view createWebView() makes, whatever the factory (for measuring
// tools; nullptr removes it).
void setWebViewCreatedHook(std::function<void(WebView *)> hook);

} // namespace platform
