#include "platform/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMessageBox>

namespace forms {

Form::Form(QWidget *self) : m_self(self) {}

Form::~Form()
{
    // A window deleted without Unload (at program end, or by its parent) leaves the
    // collection quietly.
    Runtime::instance().forget(this);
}

QString Form::formName() const { return m_self->objectName(); }

namespace {
void bringToFront(QWidget *w)
{
    w->show();
    // The offscreen platform of the tests cannot raise windows and says so each time.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        w->raise();
        w->activateWindow();
    }
}
} // namespace

Runtime &Runtime::instance()
{
    static Runtime *runtime = new Runtime; // lives as long as the process
    return *runtime;
}

void Runtime::registerForm(const QString &name, Factory factory) { m_factories.insert(name, std::move(factory)); }

bool Runtime::isRegistered(const QString &name) const { return m_factories.contains(name); }

Form *Runtime::form(const QString &name)
{
    if (auto *f = loadedForm(name))
        return f;
    auto it = m_factories.constFind(name);
    if (it == m_factories.constEnd())
        return nullptr;
    // A copy: a factory may register the real factory under its own name.
    const Factory factory = *it;
    Form *f = factory();
    load(f);
    return f;
}

Form *Runtime::loadedForm(const QString &name) const
{
    for (const Entry &e : m_entries)
        if (!e.unloading && e.name == name)
            return e.form;
    return nullptr;
}

void Runtime::load(Form *form)
{
    if (!form || isLoaded(form))
        return;
    QWidget *w = form->widget();
    if (w->objectName().isEmpty())
        w->setObjectName(QString::fromLatin1(w->metaObject()->className()));
    m_ended = false;
    Entry e;
    e.form = form;
    e.widget = w;
    e.name = w->objectName();
    m_entries.append(e);
    w->installEventFilter(this);
    form->Form_Load();
    emit formLoaded(form);
}

void Runtime::show(Form *form, ShowStyle style)
{
    if (!form)
        return;
    if (!isLoaded(form))
        load(form);
    Entry *e = entryFor(form);
    if (!e) // the load handler unloaded it again
        return;
    QWidget *w = form->widget();
    if (style == ShowStyle::Modeless || e->modalLoop) {
        bringToFront(w);
        return;
    }

    w->setWindowModality(Qt::ApplicationModal);
    bringToFront(w);

    QEventLoop loop;
    e->modalLoop = &loop;
    loop.exec(QEventLoop::DialogExec);
    // The entry may be gone now: look it up afresh.
    if (Entry *again = entryFor(form)) {
        again->modalLoop = nullptr;
        if (again->widget)
            again->widget->setWindowModality(Qt::NonModal);
    }
}

void Runtime::show(const QString &name, ShowStyle style)
{
    if (Form *f = form(name))
        show(f, style);
}

void Runtime::setVisible(const QString &name, bool visible)
{
    if (visible) {
        show(name, ShowStyle::Modeless);
    } else if (Form *f = loadedForm(name)) {
        hide(f);
    }
}

void Runtime::hide(Form *form)
{
    Entry *e = entryFor(form);
    if (!e)
        return;
    if (e->widget)
        e->widget->hide();
    if (e->modalLoop)
        e->modalLoop->quit();
}

bool Runtime::unload(Form *form, UnloadMode mode)
{
    Entry *e = entryFor(form);
    if (!e || e->unloading)
        return true;
    e->unloading = true;
    if (!form->Form_QueryUnload(mode)) {
        if (Entry *again = entryFor(form))
            again->unloading = false;
        return false;
    }
    form->Form_Unload();

    // Take the entry out first: it counts as unloaded from here on.
    Entry gone;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].form == form) {
            gone = m_entries.takeAt(i);
            break;
        }
    }
    if (!gone.form)
        return true; // unloaded from inside its own handlers
    if (gone.widget) {
        gone.widget->removeEventFilter(this);
        gone.widget->hide();
    }
    form->releaseAtUnload();
    if (gone.modalLoop)
        gone.modalLoop->quit();
    if (gone.widget)
        gone.widget->deleteLater();
    emit formUnloaded(form);
    if (m_entries.isEmpty()) {
        // The program ends once no window is loaded and the running handler has
        // returned: a command may unload its own window and then open another one.
        QMetaObject::invokeMethod(
            this, [this] {
                if (m_entries.isEmpty())
                    finishProgram();
            },
            Qt::QueuedConnection);
    }
    return true;
}

bool Runtime::unload(const QString &name)
{
    if (Form *f = loadedForm(name))
        return unload(f, UnloadMode::FormCode);
    return true;
}

bool Runtime::isLoaded(const Form *form) const
{
    const Entry *e = entryFor(form);
    return e && !e->unloading;
}

QList<Form *> Runtime::loadedForms() const
{
    QList<Form *> out;
    for (const Entry &e : m_entries)
        if (!e.unloading)
            out.append(e.form);
    return out;
}

void Runtime::end()
{
    const QList<Entry> entries = std::exchange(m_entries, {});
    for (const Entry &e : entries) {
        if (e.widget) {
            e.widget->removeEventFilter(this);
            e.widget->hide();
        }
        e.form->releaseAtUnload();
        if (e.modalLoop)
            e.modalLoop->quit();
        if (e.widget)
            e.widget->deleteLater();
    }
    finishProgram();
}

void Runtime::forget(Form *form)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].form == form) {
            Entry gone = m_entries.takeAt(i);
            if (gone.modalLoop)
                gone.modalLoop->quit();
            return;
        }
    }
}

void Runtime::setEndHandler(std::function<void()> handler) { m_endHandler = std::move(handler); }

void Runtime::reset()
{
    for (const Entry &e : std::as_const(m_entries))
        if (e.widget)
            e.widget->removeEventFilter(this);
    m_entries.clear();
    m_ended = false;
}

void Runtime::finishProgram()
{
    if (m_ended)
        return;
    m_ended = true;
    emit programEnded();
    if (m_endHandler)
        m_endHandler();
    else
        QCoreApplication::exit(0); // leaves every running loop, nested ones included
}

bool Runtime::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Close) {
        Entry *e = entryForWidget(watched);
        if (e && !e->unloading) {
            // The frame's close box (code unloads through the runtime, never by
            // close()): the window decides through its own handlers.
            event->ignore();
            unload(e->form, UnloadMode::FormControlMenu);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

Runtime::Entry *Runtime::entryFor(const Form *form)
{
    for (Entry &e : m_entries)
        if (e.form == form)
            return &e;
    return nullptr;
}

const Runtime::Entry *Runtime::entryFor(const Form *form) const
{
    for (const Entry &e : m_entries)
        if (e.form == form)
            return &e;
    return nullptr;
}

Runtime::Entry *Runtime::entryForWidget(const QObject *widget)
{
    for (Entry &e : m_entries)
        if (e.widget == widget)
            return &e;
    return nullptr;
}

namespace {
std::function<void(const QString &)> &presenter()
{
    static std::function<void(const QString &)> p;
    return p;
}
} // namespace

void MsgBox(const QString &text)
{
    if (presenter()) {
        presenter()(text);
        return;
    }
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                                         : QApplication::activeWindow();
    // On the heap and guarded: the parent window may be unloaded and deleted while
    // the box waits (a timer, a queued signal), taking its children with it.
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::NoIcon, QString::fromLatin1(kAppTitle), text, QMessageBox::Ok, parent);
    // The text often carries what others wrote (a user name, a server's reply, a file
    // name): shown as it is, never read as markup.
    box->setTextFormat(Qt::PlainText);
    box->exec();
    delete box.data();
}

void setMessageBoxPresenter(std::function<void(const QString &)> p) { presenter() = std::move(p); }

Hourglass::Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
Hourglass::~Hourglass() { QApplication::restoreOverrideCursor(); }

} // namespace forms
