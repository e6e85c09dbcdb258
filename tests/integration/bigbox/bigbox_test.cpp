// A local store of 40,000 messages through the real mail windows: every index the
// windows keep (list lines, the viewer's Tag, the lines' ItemData, MsgCount, the
// status bar's counts) must reach past 32,767, and the far end of the list must read,
// step, delete and print as a short list does.
#include "mail/maildesk.h"
#include "mail/mailforms.h"
#include "mail/maillst.h"
#include "mail/module1.h"
#include "mail/msgview.h"
#include "platform/forms.h"
#include "platform/messaging.h"
#include "platform/messaging/datafolders.h"
#include "platform/messaging/localstore.h"
#include "platform/messaging/mime.h"
#include "platform/messaging/profiles.h"
#include "platform/printer.h"
#include "support/fakeprinter.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Large enough that the last lines sit past a signed 16-bit index: with 40000 messages the highest
// line is kMessages - 1 = 39999, and the checks below probe 32767, 32768 and 32769 on either side
// of that limit.
constexpr int kMessages = 40000;

// Message i is seeded with this subject and a receive time i seconds after the start. The
// assertions expect list line i to show subjectFor(i), so they rely on the list being ordered by
// that time.
QString subjectFor(int i) { return QStringLiteral("Number %1").arg(i); }

// Straight into the store, as the messaging benchmark does: sends would take minutes.
void seed(const messaging::Profile &profile)
{
    // The database is filled directly at the path the local engine will open for this profile.
    // That makes the rows the store's contents before any mail window runs.
    messaging::sql::Database db;
    db.open(messaging::LocalEngine::databasePath(profile));
    messaging::LocalEngine::createSchema(db);
    // INSERT OR REPLACE writes the meta row whether or not createSchema already put one there.
    db.exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('welcomed', '1')");
    // One transaction around all 40,000 inserts, so the store commits once rather than once per
    // row.
    db.exec("BEGIN");
    // The start lies kMessages seconds in the past, so the newest message, at
    // start.addSecs(39999), is one second before now.
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(-kMessages);
    messaging::OutgoingMessage m;
    m.from = {QStringLiteral("Sender"), QStringLiteral("sender@example.org")};
    m.recipients = {{messaging::RecipientType::To, QStringLiteral("Me"), QStringLiteral("me@localhost")}};
    m.subject = QStringLiteral("Seeded");
    m.text = QStringLiteral("Body of a seeded message.\n");
    // One MIME text is built once and reused for every row. Only the sender name, subject and
    // receive time passed to insert differ per message. value() takes the build as successful.
    const QByteArray raw = messaging::mime::build(m, start).value();
    // Each insert's result is discarded. The counts asserted after logon are what show that all
    // 40,000 rows went in.
    for (int i = 0; i < kMessages; ++i)
        (void)messaging::LocalEngine::insert(db, raw, {QStringLiteral("Sender %1").arg(i), QStringLiteral("s@example.org")},
                                             subjectFor(i), m.recipients, false, start.addSecs(i));
    db.exec("COMMIT");
}

// Takes the second tab-separated field of a list line and trims it. For a line "a\tNumber 5\tb" it
// gives "Number 5", so an unread marker such as "* " in the first field does not disturb the
// comparison.
QString subjectOf(const QString &line) { return line.section(QLatin1Char('\t'), 1, 1).trimmed(); }

class BigBoxTest : public ::testing::Test
{
protected:
    // The order matters. The environment must point the messaging data and profile file into
    // m_data before ProfileStore is made and seed writes the database. The printer fake and
    // message-box presenter must be in place before any form can print or show a box.
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        qputenv("CINDERVALE_MESSAGING_DATA", m_data.filePath(QStringLiteral("data")).toUtf8());
        qputenv("CINDERVALE_MESSAGING_CONFIG", m_data.filePath(QStringLiteral("profiles.ini")).toUtf8());
        // A fresh profile file is expected to yield at least one profile. first() is the one whose
        // store is seeded and the one logon uses.
        const messaging::Profile me = messaging::ProfileStore().profiles().first();
        seed(me);
        printer = fakes::FakePrinter::install();
        // Every message box text is collected in boxes instead of being shown. Each step then
        // asserts the list is empty, and prints it on failure.
        forms::setMessageBoxPresenter([this](const QString &text) { boxes.append(text); });
        registerMailForms();
    }
    // Windows are ended and reset, and their deferred deletions are flushed, before the presenter
    // is cleared. The presenter captures this, so it must not outlive the fixture.
    void TearDown() override
    {
        forms::runtime().end();
        forms::runtime().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        forms::setMessageBoxPresenter({});
        platform::setPrinter(nullptr);
    }

    std::shared_ptr<fakes::FakePrinter> printer;
    QStringList boxes;

private:
    // QTemporaryDir removes the folder, with the seeded database and profile file, when the
    // fixture is destroyed.
    QTemporaryDir m_data;
};

TEST_F(BigBoxTest, TheFarEndOfFortyThousandMessagesReadsStepsDeletesAndPrints)
{
    forms::runtime().setVisible(QStringLiteral("Maildesk"), true);
    Maildesk *desk = forms::runtime().loaded<Maildesk>();
    ASSERT_NE(desk, nullptr);
    desk->resize(1000, 800);
    // Logon reads the seeded store and builds the list window that the assertions below load.
    desk->Logon->trigger();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();

    // The list: every line, in order, the last ones past any 16-bit index.
    MailLst *list = forms::runtime().loaded<MailLst>();
    ASSERT_NE(list, nullptr);
    // Both the session's count and the list's line count must equal 40000. A narrower index would
    // wrap past 32767 and break these.
    ASSERT_EQ(desk->MapiMess->MsgCount(), kMessages);
    ASSERT_EQ(list->MList->count(), kMessages);
    for (int line : {0, 32767, 32768, 32769, 39998, 39999})
        EXPECT_EQ(subjectOf(list->MList->text(line)), subjectFor(line)) << line;
    EXPECT_EQ(desk->MsgCountLbl->text(), QStringLiteral("40000 Messages"));
    // Before any message is opened, the unread label reads " - 40000 Unread" with its leading
    // separator. After an open it reads "39999 Unread" without it.
    EXPECT_EQ(desk->UnreadLbl->text(), QStringLiteral(" - 40000 Unread"));
    EXPECT_EQ(Module1::UnreadCount, kMessages);

    // Open the last message: its viewer's Tag and its line's ItemData follow it.
    list->MList->setFocus();
    // Return on the current row opens that row's message in a viewer, which becomes the MDI area's
    // current subwindow.
    list->MList->setCurrentRow(kMessages - 1);
    QTest::keyClick(list->MList, Qt::Key_Return);
    auto *viewer = qobject_cast<MsgView *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(viewer, nullptr);
    // The viewer's Tag holds its list line as text: "39999" for the last line.
    EXPECT_EQ(viewer->Tag(), QStringLiteral("39999"));
    EXPECT_EQ(viewer->windowTitle(), subjectFor(39999));
    EXPECT_EQ(viewer->txtNoteText->toPlainText().trimmed(), QStringLiteral("Body of a seeded message."));
    // ItemData -1 marks the line whose message an open viewer shows. After Previous, the old line
    // goes back to 0 and the new one takes -1.
    EXPECT_EQ(list->ItemData(39999), -1);
    EXPECT_FALSE(list->MList->text(39999).startsWith(QStringLiteral("* "))) << "read once opened";
    EXPECT_EQ(desk->UnreadLbl->text(), QStringLiteral("39999 Unread"));
    // Next is disabled on the last line, and Previous is enabled because a line above exists.
    EXPECT_FALSE(desk->Next->isEnabled()) << "the last line";
    EXPECT_TRUE(desk->Previous->isEnabled());

    // Previous: the same viewer moves one line up.
    desk->Previous->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    viewer = qobject_cast<MsgView *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Tag(), QStringLiteral("39998"));
    EXPECT_EQ(viewer->windowTitle(), subjectFor(39998));
    EXPECT_EQ(list->ItemData(39998), -1);
    EXPECT_EQ(list->ItemData(39999), 0);
    EXPECT_EQ(list->MList->currentRow(), 39998);
    EXPECT_TRUE(desk->Next->isEnabled());

    // Delete it from its viewer: one line fewer, the counts follow.
    desk->Delete->click();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    // The list window is looked up again after the delete, since the pointer held before is not
    // relied on.
    list = forms::runtime().loaded<MailLst>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(desk->MapiMess->MsgCount(), kMessages - 1);
    ASSERT_EQ(list->MList->count(), kMessages - 1);
    EXPECT_EQ(subjectOf(list->MList->text(39998)), subjectFor(39999));
    EXPECT_EQ(subjectOf(list->MList->text(39997)), subjectFor(39997));
    EXPECT_EQ(desk->MsgCountLbl->text(), QStringLiteral("39999 Messages"));

    // The viewer went on to the message that took the line; print it.
    auto *shown = qobject_cast<MsgView *>(desk->mdiArea->currentSubWindow());
    // The delete kept the same viewer object and loaded the message that moved into its line. So
    // Tag stays "39998" while the title becomes subjectFor(39999).
    ASSERT_EQ(shown, viewer);
    EXPECT_EQ(viewer->Tag(), QStringLiteral("39998"));
    EXPECT_EQ(viewer->windowTitle(), subjectFor(39999));
    EXPECT_EQ(list->ItemData(39998), -1);
    EXPECT_EQ(list->MList->currentRow(), 39998);
    EXPECT_FALSE(desk->Next->isEnabled()) << "the last line again";
    // Cleared so that endDocs and the sheet lines count only the print below.
    printer->clear();
    const QString expected = subjectFor(39999);
    desk->PrintMessage->trigger();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(printer->endDocs(), 1);
    const QStringList sheet = printer->sheetLines();
    EXPECT_TRUE(sheet.filter(expected).size() >= 1) << sheet.join('\n').toStdString();
    EXPECT_TRUE(sheet.filter(QStringLiteral("Body of a seeded message.")).size() >= 1) << sheet.join('\n').toStdString();
    // Neither the sheet nor any line on it may show the deleted message's subject.
    EXPECT_TRUE(sheet.filter(subjectFor(39998)).isEmpty()) << "the deleted message printed";

    // After logoff the count label shows "Off Line" instead of a message count.
    desk->LogOff->trigger();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(desk->MsgCountLbl->text(), QStringLiteral("Off Line"));
}

} // namespace
