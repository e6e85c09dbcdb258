#pragma once
// Shared set-up of the mail window tests: message boxes and the program's end are
// recorded, and the messaging service keeps its data in a temporary folder.

#include "platform/messaging/profiles.h"
#include "mail/maildesk.h"
#include "mail/mailforms.h"
#include "mail/maillst.h"
#include "mail/messagelistbox.h"
#include "mail/module1.h"
#include "platform/forms.h"
#include "support/fakemailengine.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

class MailFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        qputenv("CINDERVALE_MESSAGING_DATA", m_data.filePath(QStringLiteral("data")).toUtf8());
        qputenv("CINDERVALE_MESSAGING_CONFIG", m_data.filePath(QStringLiteral("profiles.ini")).toUtf8());
        messaging::ProfileStore().profiles(); // as after the first run: a fresh setup's first logon asks
        forms::setMessageBoxPresenter([this](const QString &text) { boxes.append(text); });
        forms::runtime().setEndHandler([this] { ++ends; });
        registerMailForms();
    }

    void TearDown() override
    {
        forms::runtime().end();
        forms::runtime().reset();
        // The windows and their sessions go now, so the next test in this process
        // does not share a signed-on session with them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms::setMessageBoxPresenter({});
        forms::runtime().setEndHandler({});
    }

    Maildesk *openDesk()
    {
        forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
        return forms::runtime().loaded<Maildesk>();
    }

    QStringList boxes;
    int ends = 0;

private:
    QTemporaryDir m_data;
};

// The mail windows over the fake mailbox: a mailbox for each test, which goes after
// the windows (it restores the real engines when it goes).
class FakeMailFixture : public MailFixture
{
protected:
    void SetUp() override
    {
        MailFixture::SetUp();
        mailbox = std::make_unique<fakes::FakeMailbox>();
    }
    void TearDown() override
    {
        MailFixture::TearDown();
        mailbox.reset();
    }
    // Shows the main window at `size` and logs on; `list` is the list window it made.
    void logOn(QSize size)
    {
        desk = openDesk();
        desk->resize(size);
        desk->Logon->trigger();
        list = forms::runtime().loaded<MailLst>();
    }
    // Every line of the list, as shown.
    static QStringList shownLines(const MailLst *list)
    {
        QStringList out;
        for (int i = 0; i < list->MList->count(); ++i)
            out << list->MList->text(i);
        return out;
    }

    std::unique_ptr<fakes::FakeMailbox> mailbox;
    Maildesk *desk = nullptr;
    MailLst *list = nullptr;
};

// A stand-in for a viewer or composer: a child window of the main window.
class StandInChild : public QMdiSubWindow, public forms::Form
{
public:
    explicit StandInChild(const QString &name) : QMdiSubWindow(nullptr), forms::Form(this)
    {
        setObjectName(name);
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWidget(new QWidget);
        forms::runtime().get<Maildesk>()->mdiArea->addSubWindow(this);
        forms::runtime().load(this);
        forms::runtime().show(this);
    }
};

// A stand-in for a window opened before the main window, such as the launcher.
class StandInTopLevel : public QWidget, public forms::Form
{
public:
    explicit StandInTopLevel(const QString &name) : QWidget(nullptr), forms::Form(this)
    {
        setObjectName(name);
        forms::runtime().load(this);
        forms::runtime().show(this);
    }
};
