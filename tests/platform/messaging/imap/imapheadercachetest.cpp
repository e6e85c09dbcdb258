// The header cache drops what it cannot read, so the next sign-on writes a good one
// instead of failing the same way every time; read ahead in the background or not, a
// load gives the same.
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
             // The format, one string in the table, and that string's length.
             const quint32 words[] = {3, 1, 0x7ffffff0};
             const QByteArray blob(reinterpret_cast<const char *>(words), sizeof words);
             sql::Database db;
             ASSERT_TRUE(db.open(path));
             sql::Statement update = db.prepare("UPDATE inbox_list SET rows = ? WHERE mailbox = ?");
             update.bind(1, blob).bind(2, box);
             update.step();
             ASSERT_TRUE(update.done());
         }},
    };
    for (const bool ahead : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(ahead ? "read ahead" : "read at load");
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("headers.sqlite"));
            {
                ImapHeaderCache cache(path);
                ASSERT_TRUE(cache.store(box, 42, twoRows()));
            }
            c.damage(path);
            {
                ImapHeaderCache cache(path);
                if (ahead)
                    cache.prefetch(box);
                EXPECT_TRUE(cache.load(box, 42).rows.isEmpty());
                EXPECT_TRUE(cache.store(box, 42, twoRows())) << "the damage was not dropped";
            }
            ImapHeaderCache again(path);
            const QList<Envelope> rows = again.load(box, 42).rows;
            ASSERT_EQ(rows.size(), 2);
            EXPECT_EQ(rows[1].subject, QStringLiteral("nine"));
        }
    }
}

TEST(ImapHeaderCache, KeepsTheModSequenceAndDropsTheEntryWhenUidValidityChanged)
{
    const QString box = QStringLiteral("alice@host:143/INBOX");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("headers.sqlite"));
    QList<Envelope> rows = twoRows();
    rows[0].recipientsLoaded = false;
    rows[1].recipients = {Recipient{RecipientType::Cc, QStringLiteral("Ann"), QStringLiteral("ann@x.org")}};
    {
        ImapHeaderCache cache(path);
        ASSERT_TRUE(cache.store(box, 42, rows, 1234567890123ull));
    }
    {
        // Read ahead for another mailbox, then left unread: neither stands in for this one.
        ImapHeaderCache other(path);
        other.prefetch(QStringLiteral("bob@host:143/INBOX"));
        EXPECT_TRUE(other.load(QStringLiteral("carol@host:143/INBOX"), 42).rows.isEmpty());
        other.prefetch(box);
    }
    ImapHeaderCache cache(path);
    cache.prefetch(box);
    const ImapHeaderCache::Entry entry = cache.load(box, 42);
    ASSERT_EQ(entry.rows.size(), 2);
    EXPECT_EQ(entry.highestModSeq, 1234567890123ull);
    EXPECT_FALSE(entry.rows[0].recipientsLoaded);
    ASSERT_EQ(entry.rows[1].recipients.size(), 1);
    EXPECT_EQ(entry.rows[1].recipients[0].address, QStringLiteral("ann@x.org"));
    // Another UIDVALIDITY: the UIDs name other messages, and the old entry is gone for good.
    cache.prefetch(box);
    EXPECT_TRUE(cache.load(box, 43).rows.isEmpty());
    EXPECT_TRUE(cache.load(box, 42).rows.isEmpty());
}
