// The forms runtime: creation on first use, unloading, the loaded collection,
// nested modal shows and the end of the program.

#include "platform/forms.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Handler calls from every Probe, in call order, as "name:event" entries. SetUp clears it.
QStringList g_log;

// A window that is both the widget and the form, built with the form pointing at itself. It logs
// each handler, counts how many were made, and can refuse an unload for chosen modes.
class Probe : public QWidget, public forms::Form
{
public:
    explicit Probe(const QString &name = QStringLiteral("Probe")) : forms::Form(this)
    {
        setObjectName(name);
        ++instances;
    }
    void Form_Load() override { g_log << objectName() + QStringLiteral(":Load"); }
    bool Form_QueryUnload(forms::UnloadMode mode) override
    {
        g_log << objectName() + QStringLiteral(":QueryUnload:%1").arg(int(mode));
        // The unload goes ahead unless keep maps the mode to true. The tests see mode 0 from the
        // close box and mode 1 from an unload in code.
        return keep.value(mode, false) == false;
    }
    void Form_Unload() override { g_log << objectName() + QStringLiteral(":Unload"); }
    void releaseAtUnload() override { g_log << objectName() + QStringLiteral(":Release"); }

    QHash<forms::UnloadMode, bool> keep; // modes that the window refuses
    static inline int instances = 0;
};

class RuntimeTest : public ::testing::Test
{
protected:
    // Every test starts with an empty runtime, an end handler that counts into ended, and
    // factories for forms A, B and C.
    void SetUp() override
    {
        g_log.clear();
        Probe::instances = 0;
        forms::runtime().reset();
        ended = 0;
        forms::runtime().setEndHandler([this] { ++ended; });
        for (const char *name : {"A", "B", "C"})
            forms::runtime().registerForm(QLatin1String(name), [name] { return new Probe(QLatin1String(name)); });
    }
    void TearDown() override
    {
        // Clears both handlers so that no lambda holding the fixture outlives it.
        forms::runtime().setEndHandler({});
        forms::setMessageBoxPresenter({});
    }
    // Form names in the order of loadedForms, which the tests expect to be creation order.
    static QStringList names()
    {
        QStringList out;
        for (forms::Form *f : forms::runtime().loadedForms())
            out << f->formName();
        return out;
    }
    int ended = 0;
};

TEST_F(RuntimeTest, CreatesOnFirstUseAndAfreshAfterUnload)
{
    auto &rt = forms::runtime();
    EXPECT_EQ(rt.loadedForm("A"), nullptr) << "looking a window up never creates it";
    forms::Form *first = rt.form("A");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rt.form("A"), first) << "a loaded window is reached, not made again";
    EXPECT_EQ(g_log, QStringList{"A:Load"});

    rt.show("B");
    EXPECT_EQ(rt.form("C"), rt.form("C"));
    EXPECT_EQ(names(), (QStringList{"A", "B", "C"})) << "creation order";

    // A QPointer shows whether the widget has been deleted, without touching freed memory.
    QPointer<QWidget> old = first->widget();
    EXPECT_TRUE(rt.unload(first));
    EXPECT_FALSE(rt.isLoaded(first));
    EXPECT_EQ(names(), (QStringList{"B", "C"}));
    EXPECT_FALSE(old->isVisible());
    forms::Form *second = rt.form("A");
    EXPECT_NE(second->widget(), old.data()) << "a fresh window after unload";
    EXPECT_EQ(names(), (QStringList{"B", "C", "A"}));
    // Load runs once for each creation, so an unload and a fresh use give two Loads.
    EXPECT_EQ(g_log.count("A:Load"), 2);

    // Flushes deferred deletions, which is when the runtime's unloaded widget is freed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull()) << "the unloaded window is deleted later";
    EXPECT_EQ(rt.form("nobody"), nullptr);
}

TEST_F(RuntimeTest, UnloadRunsHandlersInOrderAndReleasesAtOnce)
{
    auto &rt = forms::runtime();
    rt.show("A");
    rt.show("B");
    g_log.clear();
    rt.unload("A");
    // The three handlers run at once, in this order, with mode 1 for an unload from code.
    EXPECT_EQ(g_log, (QStringList{"A:QueryUnload:1", "A:Unload", "A:Release"}));

    g_log.clear();
    EXPECT_TRUE(rt.unload("A")) << "unloading a window that is not loaded";
    EXPECT_TRUE(g_log.isEmpty());
    // B is still loaded, so the end handler has not run.
    EXPECT_EQ(ended, 0);
}

TEST_F(RuntimeTest, QueryUnloadCanKeepTheWindow)
{
    auto &rt = forms::runtime();
    auto *a = static_cast<Probe *>(rt.form("A"));
    a->keep[forms::UnloadMode::FormControlMenu] = true;
    rt.show(a);

    // The frame's close box asks with the control-menu mode and is refused.
    a->close();
    EXPECT_TRUE(rt.isLoaded(a));
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(g_log.contains("A:QueryUnload:0"));

    // An unload from code uses mode 1, which keep does not refuse. A was the only loaded window,
    // so the end runs once events are processed.
    EXPECT_TRUE(rt.unload(a)) << "code may still unload it";
    EXPECT_FALSE(rt.isLoaded(a));
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1);
}

TEST_F(RuntimeTest, WindowMayUnloadItselfFromItsOwnHandler)
{
    auto &rt = forms::runtime();
    rt.show("A");
    auto *b = static_cast<Probe *>(rt.form("B"));
    auto *button = new QPushButton(b);
    // The window unloads itself from inside a slot of its own child.
    QObject::connect(button, &QPushButton::clicked, b, [b] {
        forms::runtime().unload(b);
        g_log << "after unload";
    });
    QPointer<QWidget> guard(b);
    button->click();
    EXPECT_FALSE(guard.isNull()) << "not deleted inside its own handler";
    EXPECT_EQ(g_log.last(), "after unload");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST_F(RuntimeTest, NestedModalShowsReturnInOrder)
{
    auto &rt = forms::runtime();
    rt.show("A");
    // A shows B modally; B shows C modally; C then B are unloaded.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(rt.loadedForm("C")->widget()->isModal());
            rt.unload("C");
            QTimer::singleShot(0, [&] { rt.unload("B"); });
        });
        rt.show("C", forms::ShowStyle::Modal);
        g_log << "C returned";
    });
    rt.show("B", forms::ShowStyle::Modal);
    g_log << "B returned";

    const QStringList order = g_log.filter("returned");
    EXPECT_EQ(order, (QStringList{"C returned", "B returned"}));
    EXPECT_EQ(names(), QStringList{"A"});
    EXPECT_EQ(ended, 0);
}

TEST_F(RuntimeTest, ModalShowReturnsWhenHidden)
{
    auto &rt = forms::runtime();
    // Hiding B ends its modal show, which returns with B still loaded.
    QTimer::singleShot(0, [&] { rt.hide(rt.loadedForm("B")); });
    rt.show("B", forms::ShowStyle::Modal);
    EXPECT_TRUE(rt.loadedForm("B") != nullptr) << "hidden, still loaded";
    EXPECT_EQ(ended, 0) << "hiding a window never ends the program";
}

TEST_F(RuntimeTest, ProgramEndsWhenTheLastWindowIsUnloaded)
{
    auto &rt = forms::runtime();
    rt.show("A");
    rt.show("B");
    rt.unload("A");
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 0);
    rt.unload("B");
    // The end is queued to the event loop, not run inside unload.
    EXPECT_EQ(ended, 0) << "not while the handler that unloaded it still runs";
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(rt.hasEnded());
}

TEST_F(RuntimeTest, AHandlerMayUnloadTheLastWindowAndOpenAnother)
{
    auto &rt = forms::runtime();
    rt.show("A");
    // Showing B before events run means the program does not end after the last window is
    // unloaded.
    rt.unload("A");
    rt.show("B");
    QCoreApplication::processEvents();
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(names(), QStringList{"B"});
}

TEST_F(RuntimeTest, EndClosesEveryWindowWithoutItsHandlers)
{
    auto &rt = forms::runtime();
    rt.show("A");
    rt.show("B");
    QPointer<QWidget> a = rt.loadedForm("A")->widget();
    g_log.clear();
    // End releases the windows in load order, skips QueryUnload and Unload, and runs the end
    // handler at once.
    rt.end();
    EXPECT_TRUE(rt.loadedForms().isEmpty());
    EXPECT_EQ(g_log, (QStringList{"A:Release", "B:Release"})) << "no query or unload handlers";
    EXPECT_FALSE(a->isVisible());
    EXPECT_EQ(ended, 1);
}

TEST_F(RuntimeTest, EndFromInsideAModalShowLeavesIt)
{
    auto &rt = forms::runtime();
    rt.show("A");
    // An end from inside the modal loop makes the modal show return, with nothing left loaded.
    QTimer::singleShot(0, [&] { rt.end(); });
    rt.show("B", forms::ShowStyle::Modal);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(rt.loadedForms().isEmpty());
}

TEST(Twips, FifteenMakeOnePixel)
{
    const struct {
        int twips, pixels;
    } cases[] = {{0, 0}, {15, 1}, {7, 0}, {8, 1}, {5325, 355}, {4485, 299}, {11700, 780}, {-15, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(forms::twips(c.twips), c.pixels) << c.twips;
    // Each of x, y, width and height is converted on its own: 120/15=8, 3840/15=256, 1455/15=97,
    // 315/15=21.
    EXPECT_EQ(forms::twipsRect(120, 3840, 1455, 315), QRect(8, 256, 97, 21));
}

TEST(MessageBox, OkOnlyNoIconSuiteTitle)
{
    // Flushes deletions left by earlier tests, so that only this test's box is found among the
    // top-level widgets.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QMessageBox::StandardButtons buttons;
    // Queued before MsgBox, which blocks until the box is accepted. The box is found as the
    // visible QMessageBox among the top-level widgets.
    QTimer::singleShot(0, [&] {
        QMessageBox *box = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                box = b;
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        buttons = box->standardButtons();
        box->accept();
    });
    forms::MsgBox(QStringLiteral("Logon Failure: no route"));
    // MsgBox with text alone uses a fixed title, no icon and only an OK button.
    EXPECT_EQ(title, "Cindervale Aurevo");
    EXPECT_EQ(text, "Logon Failure: no route");
    EXPECT_EQ(icon, QMessageBox::NoIcon);
    EXPECT_EQ(buttons, QMessageBox::Ok);
}

// Texts from users and servers hold angle brackets; the box shows them, not markup.
TEST(MessageBox, ShowsMarkupAsPlainText)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QString &text : {QStringLiteral("Application that uses: <html> not found in WIN.INI"),
                               QStringLiteral("Logon Failure: <b>x"), QStringLiteral("NO [ALERT] <i>quota</i> &amp;")}) {
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible()) {
                    // Reads the box's internal text label by its object name to see both the shown
                    // text and its format.
                    auto *label = b->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
                    if (label) {
                        shown = label->text();
                        format = label->textFormat();
                    }
                    b->accept();
                }
        });
        forms::MsgBox(text);
        EXPECT_EQ(shown, text);
        EXPECT_EQ(format, Qt::PlainText) << text.toStdString();
    }
}

TEST(Hourglass, ShowsAndRestoresThePointer)
{
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        // While busy is alive the override cursor is the wait cursor, and leaving the scope
        // removes it again.
        forms::Hourglass busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
