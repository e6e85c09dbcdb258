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

std::function<void(WebView *)> &createdHook()
{
    static std::function<void(WebView *)> h;
    return h;
}

} // namespace

WebView *createWebView(QWidget *parent)
{
    // A copy: the factory may install another factory (a module loaded on first use).
    const WebViewFactory make = factory();
    WebView *view = make ? make(parent) : new NullWebView(parent);
    if (createdHook())
        createdHook()(view);
    return view;
}

void setWebViewCreatedHook(std::function<void(WebView *)> hook) { createdHook() = std::move(hook); }

void setWebViewFactory(WebViewFactory f) { factory() = std::move(f); }

} // namespace platform
