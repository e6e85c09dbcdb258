// The header cache drops what it cannot read, so the next sign-on writes a good one
// instead of failing the same way every time.
#include "platform/messaging/imapheadercache.h"
#include "platform/messaging/sqlite.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace messaging;

namespace {
QList<Envelope> twoRows()
{
    Envelope a;
    a.uid = 3;
    a.subject = QStringLiteral("three");
    Envelope b;
    b.uid = 9;
    b.subject = QStringLiteral("nine");
    b.unread = false;
    return {a, b};
}
} // namespace

TEST(ImapHeaderCache, DamagedFilesAndRecordsAreDroppedAndWrittenAnew)
{
    const QString box = QStringLiteral("alice@host:143/INBOX");
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> damage;
    } cases[] = {
        {"not a database",
         [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(4096, '\x5a'));
         }},
        {"a record that claims a huge string",
         [&](const QString &path) {
             QByteArray blob;
             QDataStream out(&blob, QIODevice::WriteOnly);
             out << qint32(1) << qint64(1) << quint32(5) << true << quint32(0x7ffffff0);
             sql::Database db;
             ASSERT_TRUE(db.open(path));
             sql::Statement update = db.prepare("UPDATE inbox_cache SET rows = ? WHERE mailbox = ?");
             update.bind(1, blob).bind(2, box);
             update.step();
             ASSERT_TRUE(update.done());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("headers.sqlite"));
        {
            ImapHeaderCache cache(path);
            ASSERT_TRUE(cache.store(box, 42, twoRows()));
        }
        c.damage(path);
        {
            ImapHeaderCache cache(path);
            EXPECT_TRUE(cache.load(box, 42).isEmpty());
            EXPECT_TRUE(cache.store(box, 42, twoRows())) << "the damage was not dropped";
        }
        ImapHeaderCache again(path);
        const QList<Envelope> rows = again.load(box, 42);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[1].subject, QStringLiteral("nine"));
    }
}
