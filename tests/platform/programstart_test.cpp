/*
 * Tests how a command line given to Shell is split into a program and its arguments and started
 * without a shell. SetUp writes a small sh script into a folder whose name holds a space. It
 * installs a host system whose program table maps "notepad" to that script with a leading "--new",
 * then installs the host program starter. Each test calls programStarter().Shell, after which
 * argumentsSeen polls for the file the script writes through ARGV_OUT and splits it at the NULs.
 * Failures must arrive as platform::Error, with a number and a description that names the program.
 */
#include "platform/error.h"
#include "platform/hostsystem.h"
#include "platform/programstart.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using platform::programStarter;

namespace {

// A folder with a helper program that writes each argument it gets, NUL-terminated,
// into the file named by ARGV_OUT, then renames it into place so a reader never sees
// half a file.
class ProgramStart : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Both the folder and the script name hold a space, so a command line must quote the path
        // for it to reach the program as one word.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("my tools")));
        m_helper = m_dir.filePath(QStringLiteral("my tools/write args.sh"));
        QFile script(m_helper);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$ARGV_OUT.part\"\n"
                     "mv \"$ARGV_OUT.part\" \"$ARGV_OUT\"\n");
        script.close();
        // ExeOwner lets the script be run directly as a program.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_out = m_dir.filePath(QStringLiteral("argv.out"));
        // The started script inherits ARGV_OUT from this process's environment, which is how it
        // knows where to write.
        qputenv("ARGV_OUT", m_out.toLocal8Bit());
        platform::setHostSystem(std::make_shared<platform::HostSystem>(
            std::vector<platform::HostSystem::Place>{},
            std::vector<platform::HostSystem::Program>{{QStringLiteral("notepad"), {m_helper, QStringLiteral("--new")}}},
            QStringList{}, QString()));
        platform::installHostProgramStarter();
    }

    // The helper's arguments once it has written them (the start does not wait).
    QStringList argumentsSeen()
    {
        // Because the start does not wait, this polls every 20 ms for up to 30 seconds; qWait
        // keeps events flowing meanwhile.
        const QDeadlineTimer deadline(30000);
        while (!QFile::exists(m_out) && !deadline.hasExpired())
            QTest::qWait(20);
        QFile file(m_out);
        // A sentinel entry makes the comparison fail with a readable message instead of an empty
        // list.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("<helper wrote nothing>")};
        QStringList args = QString::fromUtf8(file.readAll()).split(QChar(0));
        args.removeLast(); // after the last terminator
        return args;
    }

    // Wraps the helper path in double quotes so the spaces in it stay inside one argument.
    QString quotedHelper() const { return QLatin1Char('"') + m_helper + QLatin1Char('"'); }

    QTemporaryDir m_dir;
    QString m_helper;
    QString m_out;
};

} // namespace

TEST_F(ProgramStart, ArgumentsReachTheProgramLiterallyWithoutAShell)
{
    const QString marker = m_dir.filePath(QStringLiteral("shell-ran"));
    // Each shell construct must arrive as plain text: "$(touch" and the marker path with ")" are
    // split only at the blank, and the word "say """hi"""" must arrive as say "hi".
    const QString command = quotedHelper() + QStringLiteral(" \"two words\" it's $(touch ") + marker
                          + QStringLiteral(") ; `id` \"say \"\"\"hi\"\"\"\" | > *");
    EXPECT_NO_THROW(programStarter().Shell(command, platform::vbMinimizedFocus));
    EXPECT_EQ(argumentsSeen(), (QStringList{QStringLiteral("two words"), QStringLiteral("it's"),
                                            QStringLiteral("$(touch"), marker + QLatin1Char(')'), QStringLiteral(";"),
                                            QStringLiteral("`id`"), QStringLiteral("say \"hi\""), QStringLiteral("|"),
                                            QStringLiteral(">"), QStringLiteral("*")}));
    // The marker file would exist only if something had run the $(touch ...) part.
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(ProgramStart, ProgramNamesGoThroughTheHostTable)
{
    // The name's case and an ".exe" suffix do not matter; the table's own leading
    // arguments come first.
    EXPECT_NO_THROW(programStarter().Shell(QStringLiteral("Notepad.exe \"C:\\My Documents\\a b.txt\""), platform::vbNormalFocus));
    // The backslashed path with a space passes unchanged as one argument, after the table's
    // "--new".
    EXPECT_EQ(argumentsSeen(), (QStringList{QStringLiteral("--new"), QStringLiteral("C:\\My Documents\\a b.txt")}));
}

TEST_F(ProgramStart, ProgramsThatCannotStartRaiseAnErrorNamingThem)
{
    // An empty file that is not executable gives a path that exists but cannot be started.
    QFile plain(m_dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct {
        QString command;
        int number;
        QString named;
    } cases[] = {
        {QStringLiteral("no-such-program-anywhere --x"), platform::errors::FileNotFound, QStringLiteral("no-such-program-anywhere")},
        {QStringLiteral("C:\\windows\\winfile.exe"), platform::errors::FileNotFound, QStringLiteral("C:\\windows\\winfile.exe")},
        {m_dir.filePath(QStringLiteral("missing/prog")), platform::errors::FileNotFound, QStringLiteral("missing/prog")},
        {m_dir.path(), platform::errors::CannotStart, m_dir.path()},
        {plain.fileName(), platform::errors::CannotStart, QStringLiteral("plain.txt")},
        {QStringLiteral("   "), platform::errors::FileNotFound, QStringLiteral("empty")},
    };
    // A name found nowhere, a drive path and a missing path give FileNotFound; a folder and a
    // plain file give CannotStart; a blank command gives FileNotFound whose description contains
    // "empty".
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command.toStdString());
        try {
            programStarter().Shell(c.command, platform::vbMinimizedFocus);
            // Reached only if Shell returned normally, which every case here counts as a failure.
            ADD_FAILURE() << "no error";
        } catch (const platform::Error &e) {
            EXPECT_EQ(e.Number(), c.number);
            // The description must contain the program or path as the case gives it, so a person
            // can tell which start failed.
            EXPECT_TRUE(e.Description().contains(c.named)) << e.Description().toStdString();
            EXPECT_TRUE(e.Description().startsWith(QStringLiteral("Cannot start"))) << e.Description().toStdString();
        }
    }
}
