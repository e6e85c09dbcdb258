#pragma once
// The forms runtime: the window semantics every window of the suite relies on.
//
// - A window is created on first use and its Form_Load runs then.
// - Unloading runs Form_QueryUnload (which may cancel) and Form_Unload, removes the
//   window from the loaded collection, hides it, releases its heavy children at once
//   and deletes the window object later, so a window may unload itself from its own
//   handler. The next use makes a fresh window. Unloading a window that is not
//   loaded does nothing.
// - loadedForms() lists the loaded windows in creation order.
// - A modal show runs a nested event loop that returns when the window is unloaded
//   or hidden; modal shows nest.
// - The program ends when no window is loaded any more once the running handler has
//   returned to the event loop; end() ends it at once.

#include <QHash>
#include <QLine>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QEventLoop;

namespace forms {

// Twips (1/1440 inch) to logical pixels: 15 twips make one pixel.
constexpr int twips(int t) { return (t >= 0 ? t + 7 : t - 7) / 15; }
inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}
inline QSize twipsSize(int width, int height) { return QSize(twips(width), twips(height)); }
inline QPoint twipsPoint(int x, int y) { return QPoint(twips(x), twips(y)); }

// Makes a control at its design place: parent, design name (its object name, which
// tests and the keyboard find it by), rectangle in twips and, for controls that show
// one, the caption. Every window places its controls through this one builder.
template <class W>
W *placeControl(QWidget *parent, const char *name, int left, int top, int width, int height,
                const QString &caption = QString())
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(twipsRect(left, top, width, height));
    if constexpr (requires(W *c) { c->setText(caption); }) {
        if (!caption.isNull())
            w->setText(caption);
    }
    return w;
}

// Why a window is being unloaded (passed to Form_QueryUnload).
enum class UnloadMode {
    FormControlMenu = 0, // the frame's close box or window menu
    FormCode = 1,        // an Unload from code
    AppWindows = 2,      // the desktop session is ending
};

enum class ShowStyle { Modeless = 0, Modal = 1 };

// Mixin for every window of the suite; the class also derives from a QWidget type
// and passes itself as `self`.
class Form
{
public:
    explicit Form(QWidget *self);
    virtual ~Form();
    Form(const Form &) = delete;
    Form &operator=(const Form &) = delete;

    QWidget *widget() const { return m_self; }
    // The window's design name ("Form7"), which is its object name.
    QString formName() const;
    // Free text a window keeps for its code (a viewer keeps its message index here).
    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

    virtual void Form_Load() {}
    // Return false to keep the window loaded.
    virtual bool Form_QueryUnload(UnloadMode mode) { return true; }
    virtual void Form_Unload() {}
    // Stop and free heavy children (web views, pages) at unload: the window object
    // itself is deleted later, and a nested modal loop may run before that.
    virtual void releaseAtUnload() {}

private:
    QWidget *m_self;
    QString m_tag;
};

class Runtime : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<Form *()>;

    static Runtime &instance();

    // Single-instance windows by name, so one library can open another's windows
    // without linking it.
    void registerForm(const QString &name, Factory factory);
    bool isRegistered(const QString &name) const;

    // The loaded single-instance window of that name, created (and loaded) on first
    // use; nullptr when the name is not registered.
    Form *form(const QString &name);
    // The loaded window of that name, or nullptr; never creates one.
    Form *loadedForm(const QString &name) const;
    template <class T> T *get();
    template <class T> T *loaded() const;

    // Adds a window made by its caller (viewers, composers, and single-instance
    // windows built by get<T>()) to the loaded collection and runs its Form_Load.
    void load(Form *form);

    void show(Form *form, ShowStyle style = ShowStyle::Modeless);
    void show(const QString &name, ShowStyle style = ShowStyle::Modeless);
    // Visible = true creates the window if needed and shows it without blocking.
    void setVisible(const QString &name, bool visible);
    // Hides a window; a modal show of it returns.
    void hide(Form *form);

    // Returns false when Form_QueryUnload kept the window.
    bool unload(Form *form, UnloadMode mode = UnloadMode::FormCode);
    bool unload(const QString &name);

    bool isLoaded(const Form *form) const;
    QList<Form *> loadedForms() const;

    // Ends the program at once: every window goes without its handlers.
    void end();
    // What ending the program does; by default QCoreApplication::exit(0).
    // Tests replace it to observe the end without leaving the test process.
    void setEndHandler(std::function<void()> handler);
    bool hasEnded() const { return m_ended; }

    // Forgets every window and the end state: for tests that start afresh.
    void reset();

signals:
    void formLoaded(forms::Form *form);
    void formUnloaded(forms::Form *form);
    void programEnded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class Form;
    Runtime() = default;
    void forget(Form *form);
    struct Entry {
        Form *form = nullptr;
        QPointer<QWidget> widget;
        QString name;
        QPointer<QEventLoop> modalLoop;
        bool unloading = false;
    };
    Entry *entryFor(const Form *form);
    const Entry *entryFor(const Form *form) const;
    Entry *entryForWidget(const QObject *widget);
    void finishProgram();
    template <class T> static QString nameOf() { return QString::fromLatin1(T::staticMetaObject.className()); }

    QHash<QString, Factory> m_factories;
    QList<Entry> m_entries; // creation order
    std::function<void()> m_endHandler;
    bool m_ended = false;
};

template <class T> T *Runtime::get()
{
    if (auto *f = loadedForm(nameOf<T>()))
        return dynamic_cast<T *>(f);
    auto *t = new T();
    load(t);
    return t;
}

template <class T> T *Runtime::loaded() const { return dynamic_cast<T *>(loadedForm(nameOf<T>())); }

inline Runtime &runtime() { return Runtime::instance(); }

// The suite's message box: OK only, no icon, title "Cindervale Aurevo".
void MsgBox(const QString &text);
// Tests replace the box with a recorder; pass an empty function to restore it.
void setMessageBoxPresenter(std::function<void(const QString &)> presenter);
inline const char *const kAppTitle = "Cindervale Aurevo";

// The hourglass pointer for as long as the object lives.
class Hourglass
{
public:
    Hourglass();
    ~Hourglass();
    Hourglass(const Hourglass &) = delete;
    Hourglass &operator=(const Hourglass &) = delete;
};

} // namespace forms
