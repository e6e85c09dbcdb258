#pragma once
// Shared set-up of the composer and reply tests: a signed-on main window over the
// in-memory mail engine, a scripted file dialog, and helpers for modal dialogs.

#include "mailfixture.h"

#include "mail/maillst.h"
#include "mail/newmsg.h"
#include "platform/messaging.h"
#include "platform/messaging/addressbook.h"
#include "platform/messaging/profiles.h"
#include "support/fakecommondialog.h"
#include "support/fakemailengine.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTest>
#include <QPushButton>
#include <QTimer>

#include <functional>

class ComposerFixture : public FakeMailFixture
{
protected:
    void SetUp() override
    {
        FakeMailFixture::SetUp();
        files = fakes::FakeCommonDialog::install();
        ASSERT_TRUE(m_files.isValid());
    }
    void TearDown() override
    {
        FakeMailFixture::TearDown();
        Module1::SendWithDialogs = -1;
        Module1::ReturnReceipt = 0;
    }
    quint32 addMessage(const QString &subject, const QString &text = QStringLiteral("Body"),
                       QList<messaging::Recipient> recipients = {}, int attachments = 0)
    {
        fakes::FakeMessage m;
        m.fromName = QStringLiteral("Ann Lee");
        m.fromAddress = QStringLiteral("ann@example.org");
        m.subject = subject;
        m.text = text;
        m.recipients = recipients;
        for (int i = 0; i < attachments; ++i)
            m.attachments.append({QStringLiteral("fwd%1.txt").arg(i), QByteArray("forwarded ") + QByteArray::number(i)});
        return mailbox->add(m);
    }
    void logon()
    {
        logOn(QSize(1000, 800));
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
        ASSERT_NE(list, nullptr);
    }
    // An entry of the signed-on profile's address book.
    void addToAddressBook(const QString &name, const QString &address)
    {
        const auto profile = messaging::ProfileStore().find(QString());
        ASSERT_TRUE(profile.has_value());
        ASSERT_TRUE(messaging::AddressBook(*profile).add(messaging::Mailbox{name, address}).ok());
    }
    // A file to attach, holding `content`.
    QString file(const QString &name, const QByteArray &content)
    {
        const QString path = m_files.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path;
    }
    // Compose with the composer (SendWithDialogs off), as the toolbar does.
    NewMsg *compose(int index = platform::MapiMessages::Compose)
    {
        Module1::SendWithDialogs = 0;
        desk->SendCtl(index)->click();
        return qobject_cast<NewMsg *>(desk->mdiArea->currentSubWindow());
    }
    static QList<NewMsg *> composers()
    {
        QList<NewMsg *> out;
        for (forms::Form *f : forms::runtime().loadedForms())
            if (auto *c = dynamic_cast<NewMsg *>(f))
                out.append(c);
        return out;
    }
    // Runs `act` on the modal dialog named `name` once it is shown by what follows.
    static void whenModal(const QString &name, std::function<void(QWidget *)> act)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, name, act] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || w->objectName() != name)
                return;
            timer->stop();
            timer->deleteLater();
            act(w);
        });
        timer->start();
    }

    std::shared_ptr<fakes::FakeCommonDialog> files;

private:
    QTemporaryDir m_files;
};
