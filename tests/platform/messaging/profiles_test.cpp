// The profiles file and the data kept per profile: nothing the user had is lost to a
// rename or to a file the suite cannot read.
#include "platform/messaging/datafolders.h"
#include "platform/messaging/profiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace messaging;

namespace {

// Each test points both environment variables into its own QTemporaryDir. The tests rely on
// ProfileStore::settingsPath() and profileFolder() resolving under these variables, and TearDown
// unsets them so nothing leaks into the next test.
class Profiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("CINDERVALE_MESSAGING_CONFIG", dir.filePath("profiles.ini").toUtf8());
        qputenv("CINDERVALE_MESSAGING_DATA", dir.filePath("data").toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("CINDERVALE_MESSAGING_CONFIG");
        qunsetenv("CINDERVALE_MESSAGING_DATA");
    }
    void writeSettings(const QByteArray &text)
    {
        QFile f(ProfileStore::settingsPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QByteArray settings() const
    {
        QFile f(ProfileStore::settingsPath());
        // A missing file reads as an empty QByteArray, so the helper cannot tell it from an empty
        // file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A minimal profile: the name plus a lower-cased address, for example "Alice" gives
    // alice@localhost.
    static Profile local(const QString &name)
    {
        Profile p;
        p.name = name;
        p.address = name.toLower() + QStringLiteral("@localhost");
        return p;
    }
    QTemporaryDir dir;
};

TEST_F(Profiles, RenamingTakesTheStoreAndAddressBookAlong)
{
    ProfileStore store;
    ASSERT_TRUE(store.save(local(QStringLiteral("Alice"))));
    // The test writes into this folder without creating it, and QFile does not create parent
    // directories. So the first save must already have made the folder.
    const QString before = profileFolder(local(QStringLiteral("Alice")));
    for (const char *file : {"store.sqlite", "addressbook.sqlite"}) {
        QFile f(before + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    // The second argument names the profile being renamed. The database files must end up in the
    // new name's folder with their bytes intact.
    ASSERT_TRUE(store.save(local(QStringLiteral("Alicia")), QStringLiteral("Alice")));
    const QString after = profileFolder(local(QStringLiteral("Alicia")));
    for (const char *file : {"store.sqlite", "addressbook.sqlite"}) {
        QFile f(after + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
        EXPECT_EQ(f.readAll(), QByteArray(file));
    }
    EXPECT_FALSE(QFile::exists(before + QStringLiteral("/store.sqlite")));
    EXPECT_TRUE(store.find(QStringLiteral("Alicia")).has_value());
    EXPECT_FALSE(store.find(QStringLiteral("Alice")).has_value());

    // A name whose folder already holds mail is refused, and nothing moves.
    ASSERT_TRUE(store.save(local(QStringLiteral("Bob"))));
    QFile bobs(profileFolder(local(QStringLiteral("Bob"))) + QStringLiteral("/store.sqlite"));
    ASSERT_TRUE(bobs.open(QIODevice::WriteOnly));
    bobs.write("bob");
    bobs.close();
    Profile renamed = local(QStringLiteral("Bob"));
    // Renaming Alicia to Bob is refused because Bob's folder already holds a store.sqlite.
    // Alicia's store stays where it was.
    EXPECT_FALSE(store.save(renamed, QStringLiteral("Alicia")).ok());
    EXPECT_TRUE(QFile::exists(after + QStringLiteral("/store.sqlite")));
}

// Three shapes of unreadable settings: binary bytes, free text, and a profiles entry with an empty
// name. Each must leave one in-memory default profile, the file byte for byte as it was, a read
// problem, and a refused save whose text says the file was left unchanged.
TEST_F(Profiles, AnUnreadableFileIsKeptAndReported)
{
    const QByteArray cases[] = {
        QByteArray("\x00\x01\xff\xfe garbage \x00\n\x7f", 18),
        "this is not a settings file\nat all\n",
        "[profiles]\nsize=1\n1\\name=\n",
    };
    for (const QByteArray &text : cases) {
        SCOPED_TRACE(text.toStdString());
        writeSettings(text);
        ProfileStore store;
        const QList<Profile> all = store.profiles();
        ASSERT_EQ(all.size(), 1) << "the default, in memory only";
        EXPECT_EQ(settings(), text) << "never written over";
        EXPECT_FALSE(store.readProblem().isEmpty());
        const Status saved = store.save(local(QStringLiteral("New")));
        ASSERT_FALSE(saved.ok());
        EXPECT_TRUE(saved.error().text.contains(QStringLiteral("left unchanged"))) << saved.error().text.toStdString();
        EXPECT_EQ(settings(), text);
    }
    // A missing or empty file still gets the default profile written.
    QFile::remove(ProfileStore::settingsPath());
    // Without a file there is nothing to protect, so the default profile is written out and no
    // problem is reported.
    ProfileStore store;
    EXPECT_EQ(store.profiles().size(), 1);
    EXPECT_TRUE(settings().contains("name=Default"));
    EXPECT_TRUE(store.readProblem().isEmpty());
}

TEST_F(Profiles, HugeCountsAndPortsOutOfRangeAreRefused)
{
    // A size of two billion entries and an IMAP port of 70000, beyond the 16-bit range.
    writeSettings("[profiles]\nsize=2000000000\n1\\name=Mail\n1\\kind=imap\n1\\address=me@example.org\n"
                  "1\\user=me\n1\\imapHost=mail.example.org\n1\\imapPort=70000\n1\\smtpHost=smtp.example.org\n"
                  "1\\smtpPort=587\n");
    ProfileStore store;
    const QList<Profile> all = store.profiles(); // returns at once rather than counting to two billion
    ASSERT_EQ(all.size(), 1);
    // 70000 − 65536 = 4464 is what a 16-bit truncation would give. The out-of-range port is stored
    // as 0 instead, while the valid SMTP port is kept.
    EXPECT_EQ(all[0].imap.port, 0) << "not 70000 cut to 4464";
    EXPECT_EQ(all[0].smtp.port, 587);
    const QString problem = store.readProblem();
    EXPECT_TRUE(problem.contains(QStringLiteral("70000"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("2000000000"))) << problem.toStdString();
    // The profile with the bad port cannot sign on until it is given a real one.
    EXPECT_FALSE(ProfileStore::problemWith(all[0]).isEmpty());
}

} // namespace
