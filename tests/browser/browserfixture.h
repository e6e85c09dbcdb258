#pragma once
// What the browser windows' tests share: fake views, program starter and common
// dialog, a recorder for message boxes, the end of the program observed, stand-ins
// for the windows of other folders, and helpers to reach menu items and modal windows.

#include "browser/browserforms.h"
#include "platform/forms.h"
#include "platform/hostsystem.h"
#include "support/fakecommondialog.h"
#include "support/fakeprogramstarter.h"
#include "support/fakewebview.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace browsertest {

// A window of another folder, opened by name: records that it was shown and, when
// shown modally, unloads itself at once so the caller's modal show returns.
class StandIn : public QWidget, public forms::Form
{
public:
    explicit StandIn(const QString &name, QStringList *shown) : forms::Form(this), m_shown(shown)
    {
        setObjectName(name);
    }

protected:
    void showEvent(QShowEvent *) override
    {
        *m_shown << objectName();
        if (windowModality() == Qt::ApplicationModal)
            QTimer::singleShot(0, this, [this] { forms::runtime().unload(this); });
    }

private:
    QStringList *m_shown;
};

class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &rt = forms::runtime();
        rt.setEndHandler([this] { ++ended; });
        forms::setMessageBoxPresenter([this](const QString &text) { messages << text; });
        starter = fakes::FakeProgramStarter::install();
        dialogs = fakes::FakeCommonDialog::install();
        platform::setHostSystem(std::make_shared<platform::HostSystem>(
            std::vector<platform::HostSystem::Place>{}, std::vector<platform::HostSystem::Program>{},
            QStringList{QStringLiteral("a:"), QStringLiteral("c: [system]")}, QString()));
        registerBrowserForms();
        for (const char *name : {"Form3", "Form4", "Form5", "Form8", "Form9", "Form11", "Form12", "Maildesk"})
            rt.registerForm(QLatin1String(name), [this, name] { return new StandIn(QLatin1String(name), &shown); });
        // The launcher stays loaded beneath the browser windows, as in the program.
        rt.form(QStringLiteral("Form12"));
    }

    void TearDown() override
    {
        forms::setMessageBoxPresenter({});
        forms::runtime().end();
    }

    // The window, loaded and shown without blocking.
    template <class T> T *open()
    {
        T *w = forms::runtime().get<T>();
        forms::runtime().show(w);
        return w;
    }

    // A menu item of the window by its name.
    static QAction *action(QWidget *window, const QString &name)
    {
        const auto found = window->findChildren<QAction *>(name);
        EXPECT_EQ(found.size(), 1) << "item " << name.toStdString();
        return found.isEmpty() ? nullptr : found.first();
    }

    static void trigger(QWidget *window, const QString &name)
    {
        if (QAction *a = action(window, name))
            a->trigger();
    }

    // Runs `step` once a modal window shows up (checked from the event loop, so it
    // runs inside the nested loop of the modal show under test).
    static void whenModal(std::function<void(QWidget *)> step, int tries = 500)
    {
        QTimer::singleShot(10, qApp, [step = std::move(step), tries]() mutable {
            if (QWidget *modal = QApplication::activeModalWidget())
                step(modal);
            else if (tries > 0)
                whenModal(std::move(step), tries - 1);
        });
    }

    fakes::FakeWebViews views;
    std::shared_ptr<fakes::FakeProgramStarter> starter;
    std::shared_ptr<fakes::FakeCommonDialog> dialogs;
    QStringList messages;
    QStringList shown;
    int ended = 0;
};

// Captions and names of a menu's entries in order ("caption|name"; submenus by their
// menu's name).
inline QStringList entries(const QWidget *menuOrBar)
{
    QStringList out;
    for (QAction *a : menuOrBar->actions()) {
        if (a->isSeparator())
            continue;
        const QString name = a->menu() ? a->menu()->objectName() : a->objectName();
        out << a->text() + QLatin1Char('|') + name;
    }
    return out;
}

} // namespace browsertest
