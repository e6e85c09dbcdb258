/*
 * Loads the web engine and the mail tool from shared libraries beside the executable, each at most
 * once. load() remembers each attempt in its Module record, resolves the library's exported
 * aurevo_module_init and calls it; the module's init then registers its real factories.
 * installLazyModules registers factories that call load() on first use. preloadAfterFirstPaint
 * waits for a window's first paint, then loads whatever is not yet tried, one library per
 * event-loop turn.
 */
#include "app/modules.h"

#include "platform/forms.h"
#include "platform/webview.h"

#include <QCoreApplication>
#include <QLibrary>
#include <QTimer>
#include <QWidget>

namespace modules {

namespace {

// One record per library, shared by the first-use path and the preload path.
struct Module {
    const char *file;
    const char *what;
    bool tried = false;
    bool loaded = false;
};
Module webModule{"libaurevo-web.so", "the web engine"};
Module mailModule{"libaurevo-mail.so", "the mail tool"};

bool load(Module &m)
{
    // A later call returns the first outcome, failed or not, so the error box appears at most once
    // per module.
    if (m.tried)
        return m.loaded;
    m.tried = true;
    QLibrary library(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(m.file));
    // The library must stay mapped, because the functions its init registers are called long after
    // this QLibrary object is gone.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    using Init = void (*)();
    // resolve() loads the file itself; a missing file and a missing symbol both give null, and
    // errorString says which.
    auto init = reinterpret_cast<Init>(library.resolve("aurevo_module_init"));
    if (!init) {
        forms::MsgBox(QStringLiteral("Cindervale Aurevo cannot start %1: %2")
                          .arg(QLatin1String(m.what), library.errorString()));
        return false;
    }
    init(); // replaces the stand-ins with the real factories
    m.loaded = true;
    return true;
}

const char *const kMailWindows[] = {"Maildesk", "MailLst", "MailOptFrm"};

} // namespace

void installLazyModules()
{
    platform::setWebViewFactory([](QWidget *parent) -> platform::WebView * {
        if (!load(webModule))
            platform::setWebViewFactory({}); // blank views rather than asking again
        return platform::createWebView(parent);
    });
    for (const char *name : kMailWindows) {
        forms::runtime().registerForm(QLatin1String(name), [name]() -> forms::Form * {
            if (!load(mailModule))
                return nullptr;
            // Loading ran registerMailForms, so asking the runtime again by the same name gives
            // the module's window.
            return forms::runtime().form(QLatin1String(name));
        });
    }
}

namespace {
class FirstPaintWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the first paint counts: the filter is removed and the watcher deleted, and
        // returning false lets the paint go on.
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            deleteLater();
            preload();
        }
        return false;
    }

private:
    static void preload();
};
} // namespace

void preloadAfterFirstPaint(QWidget *window) { window->installEventFilter(new FirstPaintWatcher(window)); }

void FirstPaintWatcher::preload()
{
    // One at a time from the event loop, so input stays answered in between.
    QTimer::singleShot(0, qApp, [] {
        // A module that first use has already tried, loaded or failed, is skipped.
        if (!webModule.tried)
            load(webModule);
        QTimer::singleShot(0, qApp, [] {
            if (!mailModule.tried)
                load(mailModule);
        });
    });
}

} // namespace modules
