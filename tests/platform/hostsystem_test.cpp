/*
 * Tests the host table that turns drive paths into host directories and program names into host
 * command lines. Drive paths match table entries by the longest case-insensitive prefix that ends
 * at a separator. A path that matches nothing under C: falls back to the C: root, which is "/". A
 * table is built from places, programs, a drive list and a win.ini path, and can also be made from
 * the host's standard locations. The process-wide table is set directly, or by a factory that runs
 * once, on first use.
 */
#include "platform/hostsystem.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::HostSystem;

namespace {

// A table with made-up host places, so the cases read the same on every machine.
HostSystem testTable(const QString &favorites = QStringLiteral("/data/fav"))
{
    // Each place pairs a drive path with a host directory, and the favorites place is marked to be
    // created on first resolve. Each program maps to an argument list. The drive list and the
    // win.ini path come last.
    return HostSystem(
        {
            {QStringLiteral("C:\\"), QStringLiteral("/")},
            {QStringLiteral("A:\\"), QStringLiteral("/media/user")},
            {QStringLiteral("C:\\windows\\temp"), QStringLiteral("/tmp")},
            {QStringLiteral("C:\\windows\\desktop"), QStringLiteral("/home/u/Desktop")},
            {QStringLiteral("C:\\My Documents"), QStringLiteral("/home/u/Documents")},
            {QStringLiteral("C:\\windows\\temporary internet files"), QStringLiteral("/home/u/.cache/engine")},
            {QStringLiteral("C:\\windows\\favorites"), favorites, true},
        },
        {{QStringLiteral("notepad"), {QStringLiteral("/usr/bin/editor")}},
         {QStringLiteral("C:\\windows\\control.exe"), {QStringLiteral("/usr/bin/settings"), QStringLiteral("--all")}}},
        {QStringLiteral("a:"), QStringLiteral("c: [root]")}, QStringLiteral("/cfg/win.ini"));
}

struct PathCase {
    const char *windowsPath;
    const char *hostPath; // nullptr: not a drive path
};

// Matching ignores case, trailing or doubled backslashes, and forward slashes in place of
// backslashes. Whatever follows the matched entry is appended to its directory with slashes.
// "C:\windows\system" has no entry of its own and falls to the C: root. Drive list labels such as
// "c: [root]" resolve to the drive's root. "c:windows" has no separator and is not a drive path.
const PathCase kPaths[] = {
    {"C:\\windows\\temp", "/tmp"},
    {"C:\\windows\\temp\\", "/tmp"},
    {"c:\\WINDOWS\\Temp\\\\", "/tmp"},
    {"C:\\windows\\desktop\\", "/home/u/Desktop"},
    {"C:\\windows\\Desktop", "/home/u/Desktop"},
    {"C:\\My Documents", "/home/u/Documents"},
    {"c:\\my documents\\page.htm", "/home/u/Documents/page.htm"},
    {"C:\\My Documents\\Sub Dir\\Page.HTM", "/home/u/Documents/Sub Dir/Page.HTM"},
    {"C:/My Documents/page.htm", "/home/u/Documents/page.htm"},
    {"C:\\windows\\temporary internet files\\", "/home/u/.cache/engine"},
    // A longer name that only starts like a table entry is not that entry.
    {"C:\\windows\\temporary", "/windows/temporary"},
    {"C:\\My Documents2\\x", "/My Documents2/x"},
    {"C:\\windows\\system", "/windows/system"},
    {"C:\\", "/"},
    {"c:", "/"},
    {"C:\\etc\\hosts", "/etc/hosts"},
    {"A:\\", "/media/user"},
    {"a:", "/media/user"},
    {"a:\\notes.txt", "/media/user/notes.txt"},
    {"c: [root]", "/"},
    {"C: [Some Label]", "/"},
    // Text that is not a drive path is not the table's business.
    {"http://example.com/", nullptr},
    {"/tmp", nullptr},
    {"mailto:a@b.example", nullptr},
    {"", nullptr},
    {"c:windows", nullptr},
    {"about:blank", nullptr},
};

} // namespace

TEST(HostSystem, MapsPlacesByLongestCaseInsensitivePrefix)
{
    const HostSystem host = testTable();
    for (const auto &c : kPaths) {
        SCOPED_TRACE(c.windowsPath);
        const auto resolved = host.resolvePath(QString::fromUtf8(c.windowsPath));
        if (!c.hostPath) {
            // value_or prints any value that was returned when none was expected.
            EXPECT_FALSE(resolved.has_value()) << resolved.value_or(QString()).toStdString();
            EXPECT_FALSE(HostSystem::isDrivePath(QString::fromUtf8(c.windowsPath)));
        } else {
            ASSERT_TRUE(resolved.has_value());
            EXPECT_EQ(resolved->toStdString(), c.hostPath);
            EXPECT_TRUE(HostSystem::isDrivePath(QString::fromUtf8(c.windowsPath)));
        }
    }
}

TEST(HostSystem, DriveWithNoPlaceIsADrivePathButUnmapped)
{
    const HostSystem host = testTable();
    EXPECT_TRUE(HostSystem::isDrivePath(QStringLiteral("D:\\")));
    // "D:\" is well-formed, but drive D: has no table entry, so nothing resolves. The C: root
    // fallback does not reach other drives.
    EXPECT_FALSE(host.resolvePath(QStringLiteral("D:\\games")).has_value());
}

// Program names match whole and in any case, so "notepad2" is not a match for "notepad". The
// result is the host command with its arguments.
TEST(HostSystem, ResolvesProgramsCaseInsensitively)
{
    const HostSystem host = testTable();
    const QStringList editor{QStringLiteral("/usr/bin/editor")};
    EXPECT_EQ(host.resolveProgram(QStringLiteral("notepad")), editor);
    EXPECT_EQ(host.resolveProgram(QStringLiteral("Notepad")), editor);
    EXPECT_EQ(host.resolveProgram(QStringLiteral("c:\\WINDOWS\\control.EXE")),
              (QStringList{QStringLiteral("/usr/bin/settings"), QStringLiteral("--all")}));
    EXPECT_FALSE(host.resolveProgram(QStringLiteral("C:\\windows\\winfile.exe")).has_value());
    EXPECT_FALSE(host.resolveProgram(QStringLiteral("notepad2")).has_value());
}

TEST(HostSystem, FavoritesFolderIsMadeOnFirstUse)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The favorites path sits under a "data" directory that does not exist yet, so resolving must
    // create the parent directories too.
    const QString favorites = dir.filePath(QStringLiteral("data/favorites"));
    const HostSystem host = testTable(favorites);
    EXPECT_FALSE(QFileInfo::exists(favorites));
    EXPECT_EQ(host.resolvePath(QStringLiteral("C:\\windows\\favorites\\")), favorites);
    EXPECT_TRUE(QFileInfo(favorites).isDir());
}

TEST(HostSystem, EveryDriveListEntryIsUnderstood)
{
    // Test mode points the standard locations at test directories, so that the host table can be
    // checked on any machine.
    QStandardPaths::setTestModeEnabled(true);
    const auto host = HostSystem::fromHost();
    const QStringList drives = host->drives();
    // The host's drive list has "a:" first and an entry starting "c:" second. Each entry must
    // resolve to an existing directory, and the c: entry to "/".
    ASSERT_EQ(drives.size(), 2);
    EXPECT_EQ(drives.at(0), QStringLiteral("a:"));
    EXPECT_TRUE(drives.at(1).startsWith(QStringLiteral("c:")));
    for (const QString &entry : drives) {
        SCOPED_TRACE(entry.toStdString());
        EXPECT_TRUE(HostSystem::isDrivePath(entry));
        const auto path = host->resolvePath(entry);
        ASSERT_TRUE(path.has_value());
        EXPECT_TRUE(QFileInfo(*path).isDir()) << path->toStdString();
    }
    EXPECT_EQ(host->resolvePath(drives.at(1)), QStringLiteral("/"));
}

TEST(HostSystem, HostTableNamesEveryPlaceTheWindowsUse)
{
    QStandardPaths::setTestModeEnabled(true);
    const auto host = HostSystem::fromHost();
    const struct {
        const char *windowsPath;
        QString expected; // empty: only checked to be mapped somewhere
    } places[] = {
        {"C:\\windows\\temp\\", QDir::tempPath()},
        {"C:\\windows\\desktop\\", QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)},
        {"C:\\My Documents", QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)},
        {"C:\\windows\\downloaded program files", QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)},
        {"C:\\windows\\favorites", QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/favorites"},
        {"C:\\windows\\win.ini", host->winIniPath()},
        {"C:\\windows\\fonts\\", {}},
        {"C:\\windows\\cursors\\", {}},
        {"C:\\windows\\tasks\\", {}},
        {"C:\\windows\\temporary internet files\\", {}},
        {"C:\\windows\\occache\\", {}},
    };
    // Each place must map to an absolute host path of its own, not to the C: root's fallback under
    // "/windows".
    for (const auto &p : places) {
        SCOPED_TRACE(p.windowsPath);
        const auto resolved = host->resolvePath(QString::fromUtf8(p.windowsPath));
        ASSERT_TRUE(resolved.has_value());
        EXPECT_TRUE(resolved->startsWith(QLatin1Char('/')));
        // Each of these has a place of its own, not the C: root's "/windows/...".
        EXPECT_FALSE(resolved->startsWith(QStringLiteral("/windows"))) << resolved->toStdString();
        if (!p.expected.isEmpty()) {
            EXPECT_EQ(*resolved, p.expected);
        }
    }
    EXPECT_TRUE(host->winIniPath().endsWith(QStringLiteral("/win.ini")));
}

// The start-up installs the host's table to be made on first use: nothing is looked
// up until a window asks, it is made once, and a table set later replaces it unmade.
TEST(HostSystemTest, TableMadeOnFirstUseOnlyOnce)
{
    int made = 0;
    // The factory runs only when a table is first needed. drives() triggers it, and the later
    // resolvePath call does not run it again.
    platform::setHostSystemOnFirstUse([&made] {
        ++made;
        return std::make_shared<HostSystem>(testTable());
    });
    EXPECT_EQ(made, 0);
    EXPECT_EQ(platform::hostSystem().drives(), QStringList({QStringLiteral("a:"), QStringLiteral("c: [root]")}));
    platform::hostSystem().resolvePath(QStringLiteral("C:\\"));
    EXPECT_EQ(made, 1);

    platform::setHostSystemOnFirstUse([&made] {
        ++made;
        return std::make_shared<HostSystem>();
    });
    // A table set directly replaces the pending factory, which never runs.
    platform::setHostSystem(std::make_shared<HostSystem>(testTable(QStringLiteral("/other/fav"))));
    EXPECT_EQ(platform::hostSystem().resolvePath(QStringLiteral("C:\\windows\\favorites")), QStringLiteral("/other/fav"));
    EXPECT_EQ(made, 1);
    // Leaves an empty table in place so that later tests do not see this test's table.
    platform::setHostSystem(std::make_shared<HostSystem>());
}
