// One message must look the same whichever engine holds it: each case goes into the
// local store (parsed by VMime) and into a real Dovecot inbox (structure and envelope
// read by libetpan), and both must show the same subject, sender, text and attachment
// names.
#include "mailservers.h"

#include "platform/messaging/imapengine.h"
#include "platform/messaging/localstore.h"
#include "platform/messaging/sqlite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace messaging;

namespace {

// Progress sink shared by every engine call in this file.
NoProgress quiet;

// One raw message and what both engines must show for it once headers and names are cleaned.
struct Case
{
    const char *name;
    QByteArray raw; // header lines and body, LF line ends
    QString subject;
    QString fromName;
    // Only a prefix of the body is compared, so trailing line ends or extra text make no
    // difference.
    QString textStart;
    // Expected attachment names in order, including the names given to parts that declare none.
    QStringList attachments;
};

// Turns LF into CRLF before delivery, since the case texts are written with LF.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// Wraps text in one UTF-8 base64 encoded word, which lets a header carry characters such as the
// direction controls.
QByteArray b64(const QString &text)
{
    return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?=";
}

QList<Case> cases()
{
    // The right-to-left override and a pair of isolate controls. As the expected values show, both
    // engines must drop them from subjects, sender names and file names.
    const QString rlo = QString(QChar(0x202e));
    const QString isolates = QString(QChar(0x2066)) + QChar(0x2069);
    // In the expected values, a tab, CR or LF inside a header becomes one space. Unnamed parts are
    // called after their section and type, so the PDF at 4.1 becomes "Section 4.1.bin". The first
    // text part is the body and not an attachment, and an enclosed message is named from its
    // subject or "message.eml".
    return {
        {"tab in the subject", "Subject: a\tb\tc\nFrom: Ann <ann@example.org>\n\nbody\n", "a b c", "Ann", "body", {}},
        {"CR LF and TAB in encoded words",
         "Subject: =?UTF-8?Q?line=0D=0Abreak=09here?=\nFrom: =?UTF-8?Q?Bo=0Ab?= <bob@example.org>\n\nbody\n",
         "line break here", "Bo b", "body", {}},
        {"direction override in the sender",
         "Subject: " + b64(QStringLiteral("invoice ") + rlo + QStringLiteral("fdp.exe")) + "\nFrom: "
             + b64(QStringLiteral("Bank") + rlo + QStringLiteral(" Support") + isolates) + " <x@example.org>\n\nbody\n",
         "invoice fdp.exe", "Bank Support", "body", {}},
        {"adjacent encoded words", "Subject: =?UTF-8?Q?Gr=C3=BC?= =?UTF-8?Q?=C3=9Fe?= x\nFrom: a@example.org\n\nb\n",
         QStringLiteral("Grüße x"), "", "b", {}},
        {"unnamed parts",
         "Subject: parts\nFrom: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
         "--b\nContent-Type: text/plain\n\nfirst\n"
         "--b\nContent-Type: text/plain\n\nsecond\n"
         "--b\nContent-Type: image/png\nContent-Transfer-Encoding: base64\n\niVBORw0KGgo=\n"
         "--b\nContent-Type: multipart/mixed; boundary=c\n\n"
         "--c\nContent-Type: application/pdf\n\n%PDF\n"
         "--c\nContent-Type: text/html\nContent-Disposition: attachment\n\n<p>x</p>\n--c--\n"
         "--b--\n",
         "parts", "", "first", {"Section 2.txt", "Section 3.png", "Section 4.1.bin", "Section 4.2.html"}},
        {"enclosed messages",
         "Subject: fwd\nFrom: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
         "--b\nContent-Type: text/plain\n\nsee below\n"
         "--b\nContent-Type: message/rfc822\n\nSubject: =?UTF-8?Q?Inner=09one?=\nFrom: z@example.org\n\ninner\n"
         "--b\nContent-Type: message/rfc822\n\nFrom: z@example.org\n\nno subject\n"
         "--b--\n",
         "fwd", "", "see below", {"Inner one.eml", "message.eml"}},
        {"declared names",
         "Subject: names\nFrom: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
         "--b\nContent-Type: text/html\n\n<p>Hi&amp;bye</p>\n"
         "--b\nContent-Type: application/octet-stream; name=\"" + b64(QStringLiteral("Büro\t") + rlo + "fdp.exe")
             + "\"\n\nx\n"
         "--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename*=UTF-8''r%C3%A9sum%C3%A9.txt\n\ny\n"
         "--b\nContent-Type: text/plain; name=\"notes.txt\"\n\nz\n"
         "--b--\n",
         "names", "", "Hi&bye", {QStringLiteral("Büro fdp.exe"), QStringLiteral("résumé.txt"), "notes.txt"}},
        {"alternative shows its plain text",
         "Subject: alt\nFrom: a@example.org\nMIME-Version: 1.0\nContent-Type: multipart/alternative; boundary=b\n\n"
         "--b\nContent-Type: text/html\n\n<b>html</b>\n--b\nContent-Type: text/plain\n\nplain\n--b--\n",
         "alt", "", "plain", {}},
    };
}

// Writes the raw message straight into the Maildir's cur folder with the ":2," suffix. Its
// modification time is set to the arrival time, which the test expects back as the row's received
// time.
void writeToMaildir(const QString &cur, int n, const QByteArray &raw, const QDateTime &arrival)
{
    const QString path = cur + QStringLiteral("/policy-%1.test:2,").arg(n);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(raw);
    file.flush(); // a later write would move the time again
    ASSERT_TRUE(file.setFileTime(arrival, QFileDevice::FileModificationTime));
    file.close();
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 8, 8), 0) << "Dovecot's mail user";
}

// What one engine showed for a message, in the fields that Case gives.
struct Seen
{
    QString subject, fromName, text;
    QStringList attachments;
};

// SCOPED_TRACE names the engine, so a failure says which side differs.
void compare(const Seen &seen, const Case &c, const char *engine)
{
    SCOPED_TRACE(engine);
    EXPECT_EQ(seen.subject, c.subject);
    EXPECT_EQ(seen.fromName, c.fromName);
    EXPECT_TRUE(seen.text.startsWith(c.textStart)) << seen.text.toStdString();
    EXPECT_EQ(seen.attachments, c.attachments);
}

// Subject and sender come from the inbox row, while text and attachment names need a full fetch. A
// failed fetch leaves both empty, so compare reports them as well.
Seen seenThrough(Engine &engine, const Envelope &row)
{
    Seen seen{row.subject, row.from.name, {}, {}};
    Result<MessageContent> content = engine.fetchMessage(row.uid, quiet);
    EXPECT_TRUE(content.ok());
    if (content.ok()) {
        seen.text = content.value().noteText;
        for (const Attachment &a : content.value().attachments)
            seen.attachments << a.name;
    }
    return seen;
}

} // namespace

// Delivers every case into both the local store and heidi's Maildir, pairs the rows by arrival
// time and compares what each engine shows.
TEST(MimePolicy, BothEnginesShowTheSameNamesTextAndCleanHeaders)
{
    REQUIRE_MAIL_SERVERS(servers);
    const QList<Case> all = cases();
    const QDateTime base = QDateTime::fromString(QStringLiteral("2026-02-01T08:00:00Z"), Qt::ISODate);

    // The IMAP side: a user of its own, emptied and filled straight into the Maildir.
    const QString user = QStringLiteral("heidi");
    // Both Maildir folders are emptied first, so the inbox holds only this test's messages and the
    // size checks below hold.
    const QString maildir = servers->maildirRoot + QLatin1Char('/') + user + QStringLiteral("/Maildir");
    for (const char *sub : {"cur", "new"})
        for (const QString &f : QDir(maildir + QLatin1Char('/') + QLatin1String(sub)).entryList(QDir::Files))
            QFile::remove(maildir + QLatin1Char('/') + QLatin1String(sub) + QLatin1Char('/') + f);

    // The local side: a store in a temporary folder, without the welcome message.
    QTemporaryDir data;
    // The local engine's data path follows this variable, so databasePath below falls inside the
    // temporary folder.
    qputenv("CINDERVALE_MESSAGING_DATA", data.filePath(QStringLiteral("data")).toUtf8());
    Profile local;
    local.name = QStringLiteral("policy");
    local.address = QStringLiteral("policy@localhost");
    {
        // The database is created and filled directly, within this block, before any engine opens
        // it.
        const QString path = LocalEngine::databasePath(local);
        QDir().mkpath(QFileInfo(path).path());
        sql::Database db;
        ASSERT_TRUE(db.open(path) && LocalEngine::createSchema(db));
        // Marking the store as welcomed keeps the welcome message out, so it holds only the cases.
        ASSERT_TRUE(db.exec("INSERT OR REPLACE INTO meta (key, value) VALUES ('welcomed', '1')"));
        for (int n = 0; n < all.size(); ++n) {
            const QByteArray raw = crlf(all[n].raw);
            // Both copies get the same arrival time, one minute apart per case (case 3 at
            // 08:03:00Z), and that time is what pairs the rows later.
            ASSERT_TRUE(LocalEngine::deliver(db, raw, base.addSecs(60 * n)).ok());
            writeToMaildir(maildir + QStringLiteral("/cur"), n, raw, base.addSecs(60 * n));
        }
    }

    // Opened only after the block above has closed its own database handle.
    LocalEngine store(local, {local});
    ASSERT_TRUE(store.open(QString(), quiet).ok());
    ImapEngine imap(servers->profile(user, Security::StartTls));
    Status signedOn = imap.open(servers->password(user), quiet);
    ASSERT_TRUE(signedOn.ok()) << signedOn.error().text.toStdString();

    const QList<Envelope> localRows = store.listInbox(quiet).value();
    const QList<Envelope> imapRows = imap.listInbox(quiet).value();
    ASSERT_EQ(localRows.size(), all.size());
    ASSERT_EQ(imapRows.size(), all.size());
    // Rows are paired by received time, so the result does not depend on the order in which either
    // engine lists them.
    auto byArrival = [](const QList<Envelope> &rows, const QDateTime &when) -> const Envelope * {
        for (const Envelope &row : rows)
            if (row.received == when)
                return &row;
        return nullptr;
    };
    for (int n = 0; n < all.size(); ++n) {
        SCOPED_TRACE(all[n].name);
        const QDateTime when = base.addSecs(60 * n);
        const Envelope *l = byArrival(localRows, when);
        const Envelope *i = byArrival(imapRows, when);
        ASSERT_TRUE(l && i);
        compare(seenThrough(store, *l), all[n], "local store");
        compare(seenThrough(imap, *i), all[n], "IMAP");
    }
    // Cleared so that later tests in the process do not use a folder that is about to be removed.
    qunsetenv("CINDERVALE_MESSAGING_DATA");
}
