// GetProfileString over the file that stands for WIN.INI: the count, the NUL, the
// default, the buffer size; and the default file for new users.
#include "platform/hostsystem.h"
#include "platform/profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives every test its own empty temporary folder and points the host system at a win.ini path
// inside it, so GetProfileString reads only what the test wrote.
class ProfileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        useIni(m_dir.filePath(QStringLiteral("win.ini")));
    }
    // Installs a fresh host system whose only non-empty setting is the ini path; the place and
    // program tables and the string list stay empty. A later call replaces the earlier host, which
    // is how a test moves to another path.
    void useIni(const QString &path)
    {
        iniPath = path;
        platform::setHostSystem(std::make_shared<platform::HostSystem>(
            std::vector<platform::HostSystem::Place>{}, std::vector<platform::HostSystem::Program>{}, QStringList{},
            path));
    }
    // Truncate makes each call replace the whole file rather than add to it; the file closes when
    // f leaves scope, so the text is on disk before the next read.
    void writeIni(const QByteArray &text)
    {
        QFile f(iniPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QTemporaryDir m_dir;
    QString iniPath;
};

} // namespace

TEST_F(ProfileTest, CopiesTheValueOrTheDefaultEndedByANul)
{
    // Mixed line endings, blanks around a key and value, a duplicate key and the same key in an
    // earlier section check that only the first match inside the named section counts.
    writeIni("; comment\n"
             "[windows]\ntxt=wrong.exe\n"
             "[Extensions]\r\n"
             "txt=notepad.exe ^.txt\r\n"
             "DOC = editor.exe \n"
             "empty=\n"
             "quoted=\"viewer two\"\n"
             "long=" + QByteArray(300, 'x') + "\n"
             "txt=second.exe\n"
             "[Other]\nzip=unzip\n");
    // Each case holds the section and key to ask for, the buffer size passed in, and the text and
    // count expected back.
    const struct {
        const char *section;
        const char *key;
        int size;
        QString value;
        int count;
    } cases[] = {
        {"Extensions", "txt", 256, QStringLiteral("notepad.exe ^.txt"), 17}, // the first of two keys
        {"extensions", "Doc", 256, QStringLiteral("editor.exe"), 10},         // names match in any case
        {"Extensions", "empty", 256, QString(), 0},                           // an empty value counts 0
        {"Extensions", "quoted", 256, QStringLiteral("viewer two"), 10},
        {"Extensions", "long", 256, QString(255, u'x'), 255},                 // cut to the buffer
        {"Extensions", "zip", 256, QStringLiteral("NOTFOUND"), 8},            // in another section
        {"Extensions", "pdf", 256, QStringLiteral("NOTFOUND"), 8},
        {"Missing", "txt", 256, QStringLiteral("NOTFOUND"), 8},
        {"Extensions", "txt", 5, QStringLiteral("note"), 4},
    };
    // Worked example for the last case: size 5 leaves room for four characters and the NUL, so
    // "notepad.exe ^.txt" comes back as "note" with count 4 and the NUL at index 4.
    for (const auto &c : cases) {
        // Blanks fill the buffer so the checks can see that its length stays 256 and nothing past
        // the NUL is written.
        QString buffer(256, u' ');
        const int count = platform::GetProfileString(QLatin1String(c.section), QLatin1String(c.key),
                                                     QStringLiteral("NOTFOUND"), buffer, c.size);
        EXPECT_EQ(count, c.count) << c.key;
        EXPECT_EQ(buffer.size(), 256) << c.key;
        EXPECT_EQ(buffer.left(count), c.value) << c.key;
        EXPECT_EQ(buffer.at(count), QChar(u'\0')) << c.key;
        // What follows the NUL is what the buffer held.
        EXPECT_EQ(buffer.mid(count + 1), QString(256 - count - 1, u' ')) << c.key;
    }
}

TEST_F(ProfileTest, AMissingFileAnswersAsAnEmptyOne)
{
    QString buffer(256, u' ');
    // With no file at all, the default is copied and its length of 8 returned, the same as for a
    // missing key.
    EXPECT_EQ(platform::GetProfileString(QStringLiteral("Extensions"), QStringLiteral("txt"),
                                         QStringLiteral("NOTFOUND"), buffer, 256),
              8);
    EXPECT_EQ(buffer.left(9), QStringLiteral("NOTFOUND") + QChar(u'\0'));
    EXPECT_FALSE(QFile::exists(iniPath)); // reading writes nothing
}

TEST_F(ProfileTest, TheDefaultFileIsWrittenOnceAndNeverOverTheUsers)
{
    // "new folder" does not exist yet, so EnsureDefaultWinIni has to create the folder as well as
    // the file.
    useIni(m_dir.filePath(QStringLiteral("new folder/win.ini")));
    ASSERT_TRUE(platform::EnsureDefaultWinIni());
    // Every listed extension must map to "xdg-open ^." followed by the extension itself.
    for (const char *ext : {"txt", "htm", "html", "pdf", "jpg", "jpeg", "png", "gif", "doc", "odt", "zip"}) {
        QString buffer(256, u' ');
        const int count = platform::GetProfileString(QStringLiteral("Extensions"), QLatin1String(ext),
                                                     QStringLiteral("NOTFOUND"), buffer, 256);
        EXPECT_EQ(buffer.left(count), QStringLiteral("xdg-open ^.") + QLatin1String(ext));
    }

    writeIni("[Extensions]\n"); // the user's own file, even one without associations
    // With the user's file already present it still reports success, but the bytes stay exactly as
    // written, checked below.
    EXPECT_TRUE(platform::EnsureDefaultWinIni());
    QFile f(iniPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[Extensions]\n"));
}
