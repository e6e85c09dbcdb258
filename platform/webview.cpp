#include "platform/webview.h"

namespace platform {

namespace {

// Stands in when no engine is installed (a tool or test that shows no pages).
class NullWebView final : public WebView
{
public:
    using WebView::WebView;
    void Navigate(const QString &) override {}
    void GoBack() override {}
    void GoForward() override {}
    void Refresh() override {}
    void Stop() override {}
    void GoSearch() override {}
};

WebViewFactory &factory()
{
    static WebViewFactory f;
    return f;
}

} // namespace

WebView *createWebView(QWidget *parent)
{
    if (factory())
        return factory()(parent);
    return new NullWebView(parent);
}

void setWebViewFactory(WebViewFactory f) { factory() = std::move(f); }

} // namespace platform
