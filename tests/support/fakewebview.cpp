/*
 * Fake web views write each call to their own list and to one static log as "objectName:call".
 * FakeWebViews installs a factory that makes these views and appends them to its list through
 * g_created; its destructor nulls that pointer and installs an empty factory. views and find skip
 * views that were deleted, since their QPointer entries turn null.
 */
#include "fakewebview.h"

#include <memory>

namespace fakes {

namespace {
// The factory's list of views; a plain pointer because the factory outlives no test.
QList<QPointer<FakeWebView>> *g_created = nullptr;
} // namespace

FakeWebView::FakeWebView(QWidget *parent) : platform::WebView(parent) {}
FakeWebView::~FakeWebView() = default;

void FakeWebView::record(const QString &call)
{
    m_calls << call;
    // objectName is read at each call, so the log uses the name the view has then; an unnamed view
    // logs ":Stop".
    globalLog() << objectName() + QLatin1Char(':') + call;
}

void FakeWebView::Navigate(const QString &address)
{
    m_lastAddress = address;
    record(QStringLiteral("Navigate:") + address);
}
void FakeWebView::GoBack() { record(QStringLiteral("GoBack")); }
void FakeWebView::GoForward() { record(QStringLiteral("GoForward")); }
void FakeWebView::Refresh() { record(QStringLiteral("Refresh")); }
void FakeWebView::Stop() { record(QStringLiteral("Stop")); }
void FakeWebView::GoSearch() { record(QStringLiteral("GoSearch")); }
void FakeWebView::shutdown()
{
    m_shutDown = true;
    record(QStringLiteral("shutdown"));
}

QStringList &FakeWebView::globalLog()
{
    static QStringList log;
    return log;
}

FakeWebViews::FakeWebViews()
{
    // Clearing first drops entries left by an earlier fixture's views.
    FakeWebView::globalLog().clear();
    g_created = &m_created;
    platform::setWebViewFactory([](QWidget *parent) -> platform::WebView * {
        auto *view = new FakeWebView(parent);
        if (g_created)
            g_created->append(view);
        return view;
    });
}

FakeWebViews::~FakeWebViews()
{
    g_created = nullptr;
    // An empty factory replaces this one, not the one installed before.
    platform::setWebViewFactory({});
    FakeWebView::globalLog().clear();
}

QList<FakeWebView *> FakeWebViews::views() const
{
    QList<FakeWebView *> out;
    for (const auto &v : m_created)
        if (v)
            out << v.data();
    return out;
}

FakeWebView *FakeWebViews::find(const QString &objectName) const
{
    for (const auto &v : m_created)
        if (v && v->objectName() == objectName)
            return v.data();
    return nullptr;
}

FakeWebView *FakeWebViews::in(const QWidget *ancestor, const QString &objectName)
{
    if (!ancestor)
        return nullptr;
    const auto found = ancestor->findChildren<FakeWebView *>(objectName);
    // findChildren searches all descendants, and an empty objectName matches any name, so the
    // first fake view found is returned.
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace fakes
