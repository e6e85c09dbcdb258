#pragma once
// Shared set-up of the mail window tests: message boxes and the program's end are
// recorded, and the messaging service keeps its data in a temporary folder.

#include "platform/messaging/profiles.h"
#include "mail/maildesk.h"
#include "mail/mailforms.h"
#include "mail/module1.h"
#include "platform/forms.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
