// The road a person takes through the suite, through the real windows only: the
// launcher, the mail choice and Continue, logon through the logon dialog, a message
// with a file sent to oneself, read, its file opened through the WIN.INI
// association, answered, the answer printed to PDF and deleted, logoff, the switch to
// the multi-pane browser on the real web engine, a local folder shown there, and the
// end of the program through its confirmation. Once on a real IMAP account with the
// real SMTP server, once on the local store with no server at all.
#include "mailservers.h"

#include "browser/browserforms.h"
#include "browser/form1.h"
#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/mailforms.h"
#include "mail/module1.h"
#include "mail/msgview.h"
#include "mail/newmsg.h"
#include "platform/enginewebview.h"
#include "platform/forms.h"
#include "platform/hostsystem.h"
#include "platform/messaging.h"
#include "platform/messaging/profiles.h"
#include "platform/printer.h"
#include "platform/programstart.h"
#include "shell/form12.h"
#include "shell/shellforms.h"
#include "support/fakecommondialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <unistd.h>

namespace {

// The engine's sandbox refuses to run as root; only then is it turned off, before the
// engine starts, and its profile stays out of the user's folders.
const bool g_engineChecked = [] {
    QStandardPaths::setTestModeEnabled(true);
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}();

// Steps run once the window they wait for shows. Each poll arms the next before it
// runs its step, so polling goes on inside the modal loops the steps start.
class Script : public QObject
{
public:
    using Find = std::function<QWidget *()>;
    using Action = std::function<void(QWidget *)>;
    void when(Find find, Action action) { m_steps.push_back({std::move(find), std::move(action)}); }
    void whenForm(const QString &name, Action action)
    {
        when([name]() -> QWidget * {
            forms::Form *f = forms::runtime().loadedForm(name);
            return f && f->widget()->isVisible() ? f->widget() : nullptr;
        }, std::move(action));
    }
    void whenDialog(const QString &objectName, Action action)
    {
        when([objectName]() -> QWidget * {
            QWidget *w = QApplication::activeModalWidget();
            return w && w->objectName() == objectName && w->isVisible() ? w : nullptr;
        }, std::move(action));
    }
    void start() { arm(); }
    bool finished() const { return m_steps.empty(); }

private:
    void arm() { QTimer::singleShot(5, this, [this] { poll(); }); }
    void poll()
    {
        if (m_steps.empty())
            return;
        arm();
        QWidget *w = m_steps.front().find();
        if (!w)
            return;
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step.action(w);
    }
    struct Step {
        Find find;
        Action action;
    };
    std::deque<Step> m_steps;
};

QString subjectOf(const QString &line) { return line.section(QLatin1Char('\t'), 1, 1).trimmed(); }

class RoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        qputenv("CINDERVALE_MESSAGING_CONFIG", QFile::encodeName(path("profiles.ini")));
        qputenv("CINDERVALE_MESSAGING_DATA", QFile::encodeName(path("data")));
        qputenv("ARGV_OUT", QFile::encodeName(path("argv")));
        // WIN.INI names the argument-writing helper as the opener of .txt files; the
        // browser's Windows temp folder is a folder of this test.
        QDir().mkpath(path("wintemp"));
        writeFile(path("wintemp/road-sign.txt"), "here\n");
        writeFile(path("win.ini"), "[Extensions]\ntxt=" AUREVO_ARGVWRITER " ^.txt\n");
        writeFile(path("agenda.txt"), "1. Plans\n2. Dates\n");
        platform::setHostSystem(std::make_shared<platform::HostSystem>(
            std::vector<platform::HostSystem::Place>{{QStringLiteral("C:\\windows\\temp"), path("wintemp")}},
            std::vector<platform::HostSystem::Program>{}, QStringList{}, path("win.ini")));
        platform::installHostProgramStarter();
        platform::installEngineWebViews(QUrl::fromLocalFile(path("wintemp")));
        platform::setPrinter(platform::makePdfPrinter(path("printed.pdf")));
        files = fakes::FakeCommonDialog::install();
        forms::setMessageBoxPresenter([this](const QString &text) { boxes.append(text); });

        auto &rt = forms::runtime();
        rt.reset();
        registerShellForms();
        registerBrowserForms();
        registerMailForms();
        rt.setEndHandler([this] { ++ended; });
        launcher = rt.get<Form12>();
        rt.show(launcher);
    }
    void TearDown() override
    {
        forms::runtime().end();
        forms::runtime().reset();
        forms::runtime().setEndHandler({});
        forms::setMessageBoxPresenter({});
        platform::setProgramStarter(nullptr);
        platform::setPrinter(nullptr);
        platform::setCommonDialogPresenter(nullptr);
        platform::setWebViewFactory({});
        Module1::SendWithDialogs = -1;
        qunsetenv("ARGV_OUT");
    }

    QString path(const char *name) const { return m_folder.filePath(QLatin1String(name)); }
    static void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString boxText() const { return boxes.join(QLatin1Char('\n')); }

    // Updates the list (as the user does, again while a message is on its way) until
    // a line with this subject shows; its line or -1.
    int waitForLine(Maildesk *desk, const QString &subject)
    {
        for (int attempt = 0; attempt < 60; ++attempt) {
            desk->rMsgList->trigger();
            if (MailLst *list = forms::runtime().loaded<MailLst>())
                for (int i = 0; i < list->MList->count(); ++i)
                    if (subjectOf(list->MList->text(i)) == subject.left(35).trimmed())
                        return i;
            QTest::qWait(250);
        }
        return -1;
    }

    // The whole road from the launcher on; `to` is the user's own address or name.
    void travel(const QString &profile, const QString &password, const QString &to);

    std::shared_ptr<fakes::FakeCommonDialog> files;
    QStringList boxes;
    Form12 *launcher = nullptr;
    int ended = 0;
    Script script;
    QTemporaryDir m_folder{QStringLiteral("/tmp/aurevo-road-XXXXXX")};
};

void RoadTest::travel(const QString &profile, const QString &password, const QString &to)
{
    // The launcher: the mail choice and Continue.
    QTest::mouseClick(launcher->Option3, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(launcher->Command1, Qt::LeftButton);
    Maildesk *desk = forms::runtime().loaded<Maildesk>();
    ASSERT_NE(desk, nullptr);
    ASSERT_TRUE(desk->isVisible());
    desk->resize(1000, 800);

    // Logon: an account with a password asks for it in the service's dialog.
    if (!password.isEmpty()) {
        script.whenDialog(QStringLiteral("messagingLogon"), [profile, password](QWidget *dialog) {
            auto *profiles = dialog->findChild<QComboBox *>(QStringLiteral("profileBox"));
            auto *secret = dialog->findChild<QLineEdit *>(QStringLiteral("passwordEdit"));
            ASSERT_TRUE(profiles && secret);
            profiles->setCurrentIndex(profiles->findText(profile));
            ASSERT_EQ(profiles->currentText(), profile);
            if (secret->isEnabled() && secret->isVisible()) {
                secret->clear();
                QTest::keyClicks(secret, password);
            }
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
    }
    script.start();
    desk->MapiSess->setLogonUI(true);
    desk->Logon->trigger();
    ASSERT_TRUE(script.finished()) << "no logon dialog";
    EXPECT_TRUE(desk->MapiSess->Password().isEmpty()) << "the typed password is not kept";
    ASSERT_TRUE(boxes.isEmpty()) << boxText().toStdString();
    MailLst *list = forms::runtime().loaded<MailLst>();
    ASSERT_NE(list, nullptr);
    Module1::SendWithDialogs = 0;

    // A message with a file, to oneself.
    const QString subject = QStringLiteral("Road ") + QString::number(QDateTime::currentMSecsSinceEpoch());
    desk->SendCtl(6)->click();
    auto *composer = qobject_cast<NewMsg *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(composer, nullptr);
    files->pickFile(path("agenda.txt"));
    composer->Attach->click();
    QTest::keyClicks(composer->txtTo, to);
    QTest::keyClicks(composer->txtsubject, subject);
    QTest::keyClicks(composer->txtNoteText, "Shall we meet");
    composer->Send->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxText().toStdString();
    EXPECT_FALSE(forms::runtime().isLoaded(composer));

    // Read it: its line, Enter; then its file opens in the associated program.
    int line = waitForLine(desk, subject);
    ASSERT_GE(line, 0) << "the message did not arrive";
    list = forms::runtime().loaded<MailLst>();
    list->MList->setFocus();
    list->MList->setCurrentRow(line);
    QTest::keyClick(list->MList, Qt::Key_Return);
    auto *viewer = qobject_cast<MsgView *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->txtNoteText->toPlainText().trimmed(), QStringLiteral("Shall we meet"));
    ASSERT_EQ(viewer->aList->count(), 1);
    const QPoint at = viewer->aList->visualItemRect(viewer->aList->item(0)).center();
    QTest::mouseClick(viewer->aList->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(viewer->aList->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("argv")); }, 10000)) << boxText().toStdString();
    {
        QFile written(path("argv"));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString opened = QString::fromLocal8Bit(written.readAll().chopped(1));
        QFile attachment(opened);
        ASSERT_TRUE(attachment.open(QIODevice::ReadOnly)) << opened.toStdString();
        EXPECT_EQ(attachment.readAll().replace("\r\n", "\n"), QByteArray("1. Plans\n2. Dates\n"));
    }

    // Answer it in the composer and send the answer.
    desk->SendCtl(7)->click();
    auto *reply = qobject_cast<NewMsg *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->txtsubject->text(), QStringLiteral("RE: ") + subject);
    reply->txtNoteText->moveCursor(QTextCursor::Start);
    QTest::keyClicks(reply->txtNoteText, "Yes, at ten.");
    QTest::keyClick(reply->txtNoteText, Qt::Key_Return);
    reply->Send->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxText().toStdString();
    EXPECT_FALSE(forms::runtime().isLoaded(reply));

    // The updated list shows the answer; print it and read the PDF back.
    line = waitForLine(desk, QStringLiteral("RE: ") + subject);
    ASSERT_GE(line, 0) << "the reply did not arrive";
    list = forms::runtime().loaded<MailLst>();
    list->MList->clearSelection();
    list->MList->setCurrentRow(line);
    list->MList->setRowSelected(line, true);
    desk->mdiArea->setActiveSubWindow(list);
    desk->PrintMessage->trigger();
    ASSERT_TRUE(QFile::exists(path("printed.pdf"))) << boxText().toStdString();
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {path("printed.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("RE: ") + subject)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Yes, at ten."))) << printed.toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxText().toStdString();

    // Open the answer and delete it from its viewer; the list no longer has it.
    list->MList->setCurrentRow(line);
    QTest::keyClick(list->MList, Qt::Key_Return);
    viewer = qobject_cast<MsgView *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("RE: ") + subject);
    desk->Delete->click();
    desk->rMsgList->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxText().toStdString();
    list = forms::runtime().loaded<MailLst>();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < list->MList->count(); ++i)
        EXPECT_NE(subjectOf(list->MList->text(i)), (QStringLiteral("RE: ") + subject).left(35).trimmed());

    desk->LogOff->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxText().toStdString();
    EXPECT_EQ(desk->MsgCountLbl->text(), QStringLiteral("Off Line"));

    // The multi-pane browser from the Aurevo menu; its Local System menu shows the
    // Windows temp folder; Exit asks, and Yes ends the program.
    bool listed = false;
    script.whenForm(QStringLiteral("Form1"), [&](QWidget *w) {
        auto *browser = static_cast<Form1 *>(w);
        auto *wintemp = browser->findChild<QAction *>(QStringLiteral("wintemp"));
        ASSERT_NE(wintemp, nullptr);
        wintemp->trigger();
        const QUrl folder = QUrl::fromLocalFile(path("wintemp"));
        listed = QTest::qWaitFor([&] {
            for (auto *engine : browser->findChildren<platform::EngineWebView *>()) {
                if (engine->page() && QUrl(engine->page()->url()).adjusted(QUrl::StripTrailingSlash) == folder
                    && !engine->page()->isLoading()) {
                    bool done = false;
                    QString text;
                    engine->page()->runJavaScript(QStringLiteral("document.body ? document.body.innerText : ''"),
                                                  [&](const QVariant &r) { text = r.toString(); done = true; });
                    (void)QTest::qWaitFor([&] { return done; }, 10000);
                    if (text.contains(QStringLiteral("road-sign.txt")))
                        return true;
                }
            }
            return false;
        }, 60000);
        browser->findChild<QAction *>(QStringLiteral("menu1a"))->trigger();
    });
    script.whenForm(QStringLiteral("Form11"), [](QWidget *w) {
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("Command2")), Qt::LeftButton);
    });
    script.start();
    desk->pho3->trigger();
    EXPECT_TRUE(script.finished());
    EXPECT_TRUE(listed) << "the folder listing did not show";
    // The program ends once the last window has gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended == 1; }, 5000));
    EXPECT_TRUE(forms::runtime().loadedForms().isEmpty());
    EXPECT_TRUE(boxes.isEmpty()) << boxText().toStdString();
}

} // namespace

TEST_F(RoadTest, ImapAccountWithRealServers)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QString road = QStringLiteral("road"); // this test's own box
    const messaging::Status saved = messaging::ProfileStore().save(servers->profile(road, messaging::Security::Tls));
    ASSERT_TRUE(saved.ok()) << saved.error().text.toStdString();
    messaging::ProfileStore().setDefaultProfile(road);
    travel(road, servers->password(road), servers->address(road));
}

TEST_F(RoadTest, LocalStoreWithNoServer)
{
    const messaging::Profile me = messaging::ProfileStore().profiles().first();
    travel(me.name, QString(), me.displayName);
}
