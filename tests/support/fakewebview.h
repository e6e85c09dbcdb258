#pragma once
// A web view that only records what it is asked to do, for the browser windows' tests.
// Each call is kept in the view's own list and in one global log prefixed with the
// view's objectName, so a test can check the order across several views.

#include "platform/webview.h"

#include <QList>
#include <QPointer>
#include <QStringList>

namespace fakes {

class FakeWebView : public platform::WebView
{
    Q_OBJECT
public:
    explicit FakeWebView(QWidget *parent = nullptr);
    ~FakeWebView() override;

    void Navigate(const QString &address) override;
    void GoBack() override;
    void GoForward() override;
    void Refresh() override;
    void Stop() override;
    void GoSearch() override;
    void shutdown() override;

    // "Navigate:<text>", "GoBack", "GoForward", "Refresh", "Stop", "GoSearch", "shutdown".
    const QStringList &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // The text of the last Navigate, or an empty string.
    QString lastAddress() const { return m_lastAddress; }
    bool isShutDown() const { return m_shutDown; }

    // Every call of every fake view in order, as "<objectName>:<call>".
    static QStringList &globalLog();

private:
    void record(const QString &call);

    QStringList m_calls;
    QString m_lastAddress;
    bool m_shutDown = false;
};

// Installs a factory that builds FakeWebViews for the lifetime of this object and
// keeps track of the views it made; the previous factory is not restored (tests run
// in a process each), but the view list and the global log are cleared.
class FakeWebViews
{
public:
    FakeWebViews();
    ~FakeWebViews();
    FakeWebViews(const FakeWebViews &) = delete;
    FakeWebViews &operator=(const FakeWebViews &) = delete;

    // The views created so far that still exist, in creation order.
    QList<FakeWebView *> views() const;
    // The view with that objectName (e.g. "WebBrowser1"), or nullptr.
    FakeWebView *find(const QString &objectName) const;
    // The view created inside the given widget (first one found), or nullptr.
    static FakeWebView *in(const QWidget *ancestor, const QString &objectName = {});
    // All views' calls in order, as "<objectName>:<call>".
    QStringList log() const { return FakeWebView::globalLog(); }
    void clearLog() { FakeWebView::globalLog().clear(); }

private:
    QList<QPointer<FakeWebView>> m_created;
};

} // namespace fakes
