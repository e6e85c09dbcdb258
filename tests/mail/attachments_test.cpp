// Opening attachments: the extension key after the first dot, the WIN.INI lookup,
// the messages, and the path reaching the program as one argument.
#include "mailfixture.h"

#include "mail/maillst.h"
#include "mail/msgview.h"
#include "mail/recipients.h"
#include "platform/hostsystem.h"
#include "platform/messaging.h"
#include "platform/programstart.h"
#include "support/fakemailengine.h"
#include "support/fakeprogramstarter.h"

#include <QFile>
#include <QListWidget>
#include <QTest>

namespace {

// Runs the attachment launcher against a WIN.INI in a temporary folder, with a fake program
// starter that records each program start instead of running it.
class AttachmentTest : public MailFixture
{
protected:
    void SetUp() override
    {
        MailFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Each test writes its own WIN.INI through writeIni.
        ini = dir.filePath(QStringLiteral("win.ini"));
        // The host system has no places and no programs; only the WIN.INI path matters here.
        useIni(ini);
        // Records every start request; a test can also make a given command line fail.
        starter = fakes::FakeProgramStarter::install();
    }
    void TearDown() override
    {
        MailFixture::TearDown();
        // Removes the fake starter after the base teardown, so later tests do not start programs
        // through it.
        platform::setProgramStarter(nullptr);
    }
    // Replaces the whole host system, so only the INI path changes from one call to the next.
    void useIni(const QString &path)
    {
        platform::setHostSystem(std::make_shared<platform::HostSystem>(
            std::vector<platform::HostSystem::Place>{}, std::vector<platform::HostSystem::Program>{}, QStringList{},
            path));
    }
    void writeIni(const QByteArray &text)
    {
        QFile f(ini);
        // Truncate, so a shorter rewrite leaves no tail of the earlier content.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The folder path has no dot, so for files created in it the first dot falls in the file name
    // and the key is its extension.
    QTemporaryDir dir{QStringLiteral("/tmp/aurevo-attach-XXXXXX")};
    QString ini;
    std::shared_ptr<fakes::FakeProgramStarter> starter;
};

} // namespace

TEST_F(AttachmentTest, LaunchLooksUpTheKeyAfterTheFirstDot)
{
    // txt has an argument after a blank, doc has no blank, htm is empty, and png is absent.
    writeIni("[Extensions]\n"
             "txt=notepad.exe ^.txt\n"
             "doc=editor.exe\n"
             "htm=\n");
    // The cases cover a match, a dot in a folder name, a value without a blank, a name with no
    // dot, an empty value and a missing key.
    const struct {
        const char *name;
        QString path;
        QStringList argv; // program and argument started; empty: nothing started
        QString box;      // the message shown; empty: none
    } cases[] = {
        {"association", QStringLiteral("C:\\WINDOWS\\TEMP\\notes.txt"),
         {QStringLiteral("notepad.exe"), QStringLiteral("C:\\WINDOWS\\TEMP\\notes.txt")}, {}},
        {"dot in a folder", QStringLiteral("C:\\MY.DIR\\A.DOC"), {},
         QStringLiteral("Application that uses: <DIR\\A.DOC> not found in WIN.INI")},
        {"value without a blank", QStringLiteral("/spool/report.doc"),
         {QStringLiteral("editor.exe"), QStringLiteral("/spool/report.doc")}, {}},
        {"no dot", QStringLiteral("/spool/README"), {}, QStringLiteral("Application that uses: <> not found in WIN.INI")},
        {"empty value", QStringLiteral("/spool/page.htm"), {}, {}},
        {"missing key", QStringLiteral("/spool/picture.png"), {},
         QStringLiteral("Application that uses: <png> not found in WIN.INI")},
    };
    // The starter and boxes are cleared for each case, so each case sees only its own calls and
    // messages.
    for (const auto &c : cases) {
        starter->clear();
        boxes.clear();
        Module1::LaunchAttachment(c.path);
        if (c.argv.isEmpty()) {
            EXPECT_TRUE(starter->calls().isEmpty()) << c.name;
        } else {
            ASSERT_EQ(starter->calls().size(), 1) << c.name;
            EXPECT_EQ(starter->calls().at(0).argv, c.argv) << c.name;
            // Each started program gets normal focus.
            EXPECT_EQ(starter->calls().at(0).windowStyle, platform::vbNormalFocus) << c.name;
        }
        EXPECT_EQ(boxes, c.box.isEmpty() ? QStringList{} : QStringList{c.box}) << c.name;
    }
}

TEST_F(AttachmentTest, AFailedStartIsReportedAndAMissingFileGetsTheDefaults)
{
    writeIni("[Extensions]\ntxt=missing-opener ^.txt\n");
    // The failure is keyed by the full command line, program and path; the message combines the
    // program's name with this error text.
    starter->failFor(QStringLiteral("missing-opener /spool/a.txt"), 53, QStringLiteral("no such program"));
    Module1::LaunchAttachment(QStringLiteral("/spool/a.txt"));
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Error occurred during the shell: Cannot start \"missing-opener\": "
                                                "no such program")});

    // A new user: the default file is written and hands the file to the desktop's opener.
    boxes.clear();
    starter->clear();
    // With no WIN.INI, the launch writes the default file; its pdf entry starts xdg-open with the
    // path.
    QFile::remove(ini);
    Module1::LaunchAttachment(QStringLiteral("/spool/b.pdf"));
    ASSERT_EQ(starter->calls().size(), 1);
    EXPECT_EQ(starter->calls().at(0).argv, (QStringList{QStringLiteral("xdg-open"), QStringLiteral("/spool/b.pdf")}));
    EXPECT_TRUE(boxes.isEmpty());

    // Where no file can be written, the lookup finds nothing, as over an empty file.
    starter->clear();
    // Nothing can be created under /dev/null, so the file can be neither read nor written.
    useIni(QStringLiteral("/dev/null/win.ini"));
    Module1::LaunchAttachment(QStringLiteral("/spool/b.pdf"));
    EXPECT_TRUE(starter->calls().isEmpty());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Application that uses: <pdf> not found in WIN.INI")});
}

TEST_F(AttachmentTest, TheProgramGetsThePathAsExactlyOneArgument)
{
    // The real starter, so the written file shows what the program actually received.
    platform::installHostProgramStarter();
    // AUREVO_ARGVWRITER is a build-time macro naming a program that writes what it received to the
    // file named in ARGV_OUT.
    writeIni("[Extensions]\ntxt=" AUREVO_ARGVWRITER " ^.txt\n");
    const QString out = dir.filePath(QStringLiteral("argv"));
    qputenv("ARGV_OUT", out.toLocal8Bit());
    // Each name holds shell metacharacters and blanks; none of them may split or change the path.
    for (const QString &name : {QStringLiteral("x -c !cmd y.txt"), QStringLiteral("--help $(id) `id` ; rm -rf a.txt"),
                               QStringLiteral("-n 'quoted' \"double\" & more.txt")}) {
        const QString path = dir.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        QFile::remove(out);
        Module1::LaunchAttachment(path);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
        // The program runs asynchronously, so the test waits for its file.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(out); }, 10000)) << name.toStdString();
        QFile written(out);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // The path followed by one zero byte: exactly one argument arrived, unchanged.
        EXPECT_EQ(written.readAll(), path.toLocal8Bit() + '\0') << name.toStdString();
    }
    qunsetenv("ARGV_OUT");
}

TEST_F(AttachmentTest, DoubleClickOpensTheSpooledFileOfThatEntry)
{
    // pdf has no blank, so its program gets the path as its only argument.
    writeIni("[Extensions]\ntxt=opener ^.txt\npdf=pdfviewer\n");
    fakes::FakeMailbox mailbox;
    fakes::FakeMessage m;
    m.fromName = QStringLiteral("Ann");
    m.subject = QStringLiteral("Files");
    // The second name has blanks and shell characters; its only dot is before pdf.
    m.attachments = {{QStringLiteral("notes.txt"), QByteArray("hello")},
                     {QStringLiteral("x -c !cmd y.pdf"), QByteArray("%PDF")}};
    mailbox.add(m);
    Maildesk *desk = openDesk();
    desk->Logon->trigger();
    auto *list = forms::runtime().loaded<MailLst>();
    ASSERT_NE(list, nullptr);
    list->MList->setCurrentRow(0);
    // Opening the selected message loads a viewer form, the last one loaded.
    list->MList_DBLClick();
    auto *viewer = dynamic_cast<MsgView *>(forms::runtime().loadedForms().last());
    ASSERT_NE(viewer, nullptr);

    // The second attachment is opened first, so opening one entry does not depend on the one
    // before it.
    for (int entry : {1, 0}) {
        starter->clear();
        viewer->aList->setCurrentRow(entry);
        viewer->aList->scrollToItem(viewer->aList->item(entry)); // the strip shows one line
        const QPoint at = viewer->aList->visualItemRect(viewer->aList->item(entry)).center();
        // A view takes a double-click only on the line the press before it hit.
        QTest::mouseClick(viewer->aList->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(viewer->aList->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(starter->calls().size(), 1) << entry;
        const QStringList argv = starter->calls().at(0).argv;
        EXPECT_EQ(argv.at(0), entry == 0 ? QStringLiteral("opener") : QStringLiteral("pdfviewer"));
        QFile file(argv.at(1));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << argv.at(1).toStdString();
        // The spooled file holds exactly the attachment's bytes.
        EXPECT_EQ(file.readAll(), entry == 0 ? QByteArray("hello") : QByteArray("%PDF"));
        // No folder of the spooled path holds a dot, so the key is the extension.
        EXPECT_FALSE(argv.at(1).section(u'/', 0, -2).contains(u'.')) << argv.at(1).toStdString();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(u'|').toStdString();
    // Opening the message and its attachments writes no read flag back to the mailbox.
    EXPECT_FALSE(mailbox.readFlagWritten());
}

// GetToken returns the text before the first delimiter and leaves the text after it in its
// argument; with no delimiter it returns everything and leaves the argument empty, e.g. "a.tar.gz"
// gives "a" and leaves "tar.gz".
TEST(AttachmentText, GetTokenCutsAtTheFirstDelimiter)
{
    const struct {
        QString text;
        QChar delimiter;
        QString token;
        QString rest;
    } cases[] = {
        {QStringLiteral("notes.txt"), u'.', QStringLiteral("notes"), QStringLiteral("txt")},
        {QStringLiteral("a.tar.gz"), u'.', QStringLiteral("a"), QStringLiteral("tar.gz")},
        {QStringLiteral("README"), u'.', QStringLiteral("README"), QString()},
        {QStringLiteral(".hidden"), u'.', QString(), QStringLiteral("hidden")},
        {QStringLiteral("xdg-open ^.txt"), u' ', QStringLiteral("xdg-open"), QStringLiteral("^.txt")},
    };
    for (const auto &c : cases) {
        QString text = c.text;
        EXPECT_EQ(Module1::GetToken(text, c.delimiter), c.token) << c.text.toStdString();
        EXPECT_EQ(text, c.rest) << c.text.toStdString();
    }
}
