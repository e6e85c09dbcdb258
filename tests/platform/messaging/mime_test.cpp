// The MIME layer on real VMime: what a message shows, hostile input, and the
// outgoing messages it builds.
#include "platform/messaging/mime.h"
#include "platform/messaging/spool.h"
#include "platform/messaging/textcheck.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace messaging;

namespace {

// Turns the readable LF-separated literals into the CRLF line ends that mail uses. Every newline
// is converted, including those inside bodies, which is why the expected note texts below contain
// "\r\n".
QByteArray crlf(const char *text) { return QByteArray(text).replace("\n", "\r\n"); }

// One multipart/mixed message covers encoded words in both B and Q form, two charsets, an RFC 2231
// filename* parameter, a quoted-printable text part and a base64 attachment, all read back through
// mime::parse.
TEST(Mime, ParsesHeadersBodyAndAttachments)
{
    const QByteArray raw = crlf("From: =?UTF-8?B?SsO8cmdlbiBNw7xsbGVy?= <jm@example.org>\n"
                                "To: Ann <ann@example.org>, bob@example.org\n"
                                "Cc: =?ISO-8859-1?Q?Ren=E9?= <rene@example.org>\n"
                                "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?= and more\n"
                                "Date: Tue, 2 Mar 1999 15:05:00 +0100\n"
                                "Message-ID: <abc@example.org>\n"
                                "Disposition-Notification-To: jm@example.org\n"
                                "MIME-Version: 1.0\n"
                                "Content-Type: multipart/mixed; boundary=\"b1\"\n"
                                "\n"
                                "--b1\n"
                                "Content-Type: text/plain; charset=iso-8859-1\n"
                                "Content-Transfer-Encoding: quoted-printable\n"
                                "\n"
                                "Caf=E9\nsecond line\n"
                                "--b1\n"
                                "Content-Type: application/pdf; name=\"=?UTF-8?B?QsO8cm8ucGRm?=\"\n"
                                "Content-Disposition: attachment; filename*=UTF-8''B%C3%BCro.pdf\n"
                                "Content-Transfer-Encoding: base64\n"
                                "\n"
                                "JVBERi0xLjQK\n"
                                "--b1--\n");
    const auto m = mime::parse(raw);
    EXPECT_EQ(m.from.name, QString::fromUtf8("Jürgen Müller"));
    EXPECT_EQ(m.from.address, "jm@example.org");
    EXPECT_EQ(m.subject, QString::fromUtf8("Grüße and more"));
    // To and Cc entries are merged into one list in header order: Ann, the bare bob address, then
    // the Cc entry. So index 1 has an empty name and index 2 carries the Cc type.
    ASSERT_EQ(m.recipients.size(), 3);
    EXPECT_EQ(m.recipients[1].address, "bob@example.org");
    EXPECT_EQ(m.recipients[2].type, RecipientType::Cc);
    EXPECT_EQ(m.recipients[2].name, QString::fromUtf8("René"));
    // The quoted-printable =E9 is read in the part's ISO-8859-1 charset to give é. The CRLF before
    // "--b1" belongs to the boundary delimiter, so the text keeps its inner line break but has no
    // trailing one.
    EXPECT_EQ(m.content.noteText, QString::fromUtf8("Café\r\nsecond line"));
    // The flag is set only by the presence of a Disposition-Notification-To header; the address in
    // that header is not compared with From.
    EXPECT_TRUE(m.content.receiptRequested);
    // The angle brackets around the Message-ID value are stripped.
    EXPECT_EQ(m.content.messageId, "abc@example.org");
    ASSERT_EQ(m.content.attachments.size(), 1);
    EXPECT_EQ(m.content.attachments[0].name, QString::fromUtf8("Büro.pdf"));
    EXPECT_EQ(m.content.attachments[0].content, "%PDF-1.4\n");
    // The +0100 offset is applied, so 15:05 local becomes 14:05 UTC. QDateTime equality compares
    // instants, so the zone m.date is held in does not matter.
    EXPECT_EQ(m.date, QDateTime::fromString("1999-03-02T14:05:00Z", Qt::ISODate));
}

// With no plain part, the HTML is turned into text. Head, title, style and script contents are
// dropped, tags are removed, entities are decoded, and paragraphs and <br> become CRLF line
// breaks.
TEST(Mime, HtmlOnlyBecomesTextWithoutScriptsOrRemoteContent)
{
    const QByteArray raw = crlf("From: a@example.org\nSubject: html\nContent-Type: text/html; charset=utf-8\n\n"
                                "<html><head><title>T</title><style>p{}</style></head><body>"
                                "<script>alert('x')</script><p>Hello &amp; welcome</p>"
                                "<img src=\"http://tracker.example/p.gif\">"
                                "<p>Line&nbsp;two<br>three &#233; &#x263A;</p></body></html>\n");
    const QString text = mime::parse(raw).content.noteText;
    // Traced: "Hello &amp; welcome" gives the first line, &nbsp; becomes a plain space, and &#233;
    // and &#x263A; decode to é and ☺. The img tag leaves nothing behind, so its URL never reaches
    // the text.
    EXPECT_EQ(text, QString::fromUtf8("Hello & welcome\r\nLine two\r\nthree é ☺"));
    EXPECT_FALSE(text.contains('<'));
    EXPECT_FALSE(text.contains("tracker"));
    // An alternative with a plain part prefers it.
    const QByteArray alt = crlf("Content-Type: multipart/alternative; boundary=x\n\n--x\n"
                                "Content-Type: text/plain\n\nplain\n--x\nContent-Type: text/html\n\n<b>html</b>\n--x--\n");
    // In multipart/alternative the text/plain part wins, even though text/html follows it. As in
    // the mixed case, the CRLF before the next boundary is not part of the text.
    EXPECT_EQ(mime::parse(alt).content.noteText, "plain");
}

// Each malformed message must come back from parse without throwing. The only property checked per
// case is that the decoded subject holds neither CR nor LF, including a Q-encoded word that
// decodes to a line break followed by a Bcc header.
TEST(Mime, HostileInputNeverBreaksTheParser)
{
    const struct
    {
        const char *name;
        QByteArray raw;
    } cases[] = {
        {"empty", QByteArray()},
        {"no header end", "Subject: x"},
        {"binary junk", QByteArray("\x00\xff\xfe\r\n\r\n\x00\x01", 10)},
        {"unterminated multipart", crlf("Content-Type: multipart/mixed; boundary=z\n\n--z\nContent-Type: text/plain\n\nhi")},
        {"boundary never used", crlf("Content-Type: multipart/mixed; boundary=q\n\njust text\n")},
        {"bad base64", crlf("Content-Type: application/x; name=a\nContent-Transfer-Encoding: base64\n\n!!!@@@\n")},
        {"bad charset", crlf("Content-Type: text/plain; charset=no-such-charset\n\nabc\n")},
        {"broken encoded word", crlf("Subject: =?UTF-8?B?%%%?= =?x?q?\nFrom: <<<@>>>\n\nx\n")},
        {"header injection in subject", crlf("Subject: =?UTF-8?Q?a=0D=0ABcc:_evil@example.org?=\n\nx\n")},
    };
    for (const auto &c : cases) {
        const auto m = mime::parse(c.raw);
        EXPECT_FALSE(m.subject.contains('\n')) << c.name;
        EXPECT_FALSE(m.subject.contains('\r')) << c.name;
    }
    // Deep nesting is not followed down (the parser recurses per level), however the
    // media type is spelt.
    for (const QByteArray &type : {QByteArray("multipart/mixed"), QByteArray("MULTIPART/MIXED"), QByteArray("MultiPart/Related")}) {
        // Builds 100000 nested multipart levels, each opened by its boundary line. A parser
        // recursing once per level would run out of stack. The three spellings show the depth
        // check matches media types case-insensitively.
        QByteArray deep = "Subject: deep\r\n";
        for (int i = 0; i < 100000; ++i)
            deep += "Content-Type: " + type + "; boundary=b" + QByteArray::number(i) + "\r\n\r\n--b" + QByteArray::number(i) + "\r\n";
        const auto m = mime::parse(deep);
        EXPECT_EQ(m.subject, "deep") << type.constData();
        // Nothing inside the nesting is turned into an attachment, yet the top-level Subject still
        // parses.
        EXPECT_TRUE(m.content.attachments.isEmpty()) << type.constData();
    }
}

// A Date header's trailing comment is dropped by a scan: a pattern retried at every
// "(" took quadratic time on a header full of them.
TEST(Mime, DateCommentsAreDroppedInLinearTime)
{
    // A trailing comment that never closes is still dropped, so the second date is valid. A ")"
    // with no opening "(" stays in the text and makes the fourth date unparsable.
    const struct
    {
        const char *date;
        bool valid;
    } cases[] = {
        {"Tue, 2 Mar 1999 15:05:00 +0000 (UTC)", true},
        {"Tue, 2 Mar 1999 15:05:00 +0000 (a (b)", true},
        {"Tue, 2 Mar 1999 15:05:00 +0000", true},
        {"Tue, 2 Mar 1999 15:05:00 +0000 )", false},
    };
    for (const auto &c : cases) {
        const auto m = mime::parse(crlf("Subject: d\nDate: ") + c.date + "\r\n\r\nx\r\n");
        EXPECT_EQ(m.date.isValid(), c.valid) << c.date;
        if (c.valid) {
            // Every valid case is at +0000, so each must give 15:05 UTC on 2 March 1999.
            EXPECT_EQ(m.date.toUTC(), QDateTime(QDate(1999, 3, 2), QTime(15, 5), Qt::UTC)) << c.date;
        }
    }
    // Two MiB of "(" and then "x)". Nothing precedes the first "(", so no date text remains. The
    // test has no timer: a quadratic scan would only show up as a test that takes far too long.
    const QByteArray hostile = "Subject: d\r\nDate: " + QByteArray(2 * 1024 * 1024, '(') + "x)\r\n\r\nx\r\n";
    EXPECT_FALSE(mime::parse(hostile).date.isValid());
}

// Each of these took minutes of CPU when the converter searched to the end of the text
// after every '&' or trimmed line ends with a pattern over the whole text.
TEST(Mime, HostileHtmlConvertsInLinearTime)
{
    // Four MiB of "&" followed by one ";". None of them forms an entity, so every character passes
    // through unchanged. A search for ";" from each "&" would be quadratic in the length.
    const QByteArray ampersands = crlf("From: a@example.org\nSubject: amp\nContent-Type: text/html\n\n")
                                  + QByteArray(4 * 1024 * 1024, '&') + ";";
    EXPECT_EQ(mime::parse(ampersands).content.noteText, QString(4 * 1024 * 1024, u'&') + u';');

    // Each <pre> line carries 4 Mi trailing spaces. Trailing blanks and tabs are trimmed before
    // every line end and at the end of the text, and "\n" becomes CRLF, giving "a\r\nb\r\nc".
    const QString blanks(4 * 1024 * 1024, u' ');
    EXPECT_EQ(mime::textFromHtml("<pre>a" + blanks + "\nb" + blanks + "\t\t\nc" + blanks + "</pre>"),
              "a\r\nb\r\nc");
    // Tabs between two visible characters are kept inside pre; only whitespace at a line end is
    // trimmed.
    EXPECT_EQ(mime::textFromHtml("<pre>w" + QString(4 * 1024 * 1024, u'\t') + "x</pre>"),
              u'w' + QString(4 * 1024 * 1024, u'\t') + u'x');

    // Entities still decode at their full length; a longer run is left as text.
    EXPECT_EQ(mime::textFromHtml("&#x10FFFF;&amp;&hellip;&#1114111;"),
              QString::fromUcs4(U"\U0010FFFF&\u2026\U0010FFFF"));
    // An entity name with no ";", an unknown entity name and a lone "&" are all left exactly as
    // written.
    EXPECT_EQ(mime::textFromHtml("&amp x &nosuchentity; &"), "&amp x &nosuchentity; &");
}

// A free-text date, an impossible one (31 February at 99:99:99) and an empty header each give an
// invalid QDateTime. The body still comes through: in a single-part message the trailing CRLF is
// kept, unlike the multipart cases above.
TEST(Mime, UnparsableDateGivesNoDate)
{
    for (const char *date : {"yesterday at noon", "Tue, 31 Feb 1999 99:99:99 +0100", ""}) {
        const auto m = mime::parse(crlf("Subject: d\n") + "Date: " + date + "\r\n\r\nbody\r\n");
        EXPECT_FALSE(m.date.isValid()) << date;
        EXPECT_EQ(m.content.noteText, "body\r\n");
    }
}

// Both path separators and the colon become "_", control characters are removed, leading dots and
// dashes are dropped, and an empty result becomes "attachment". Traced: "../../etc/passwd" becomes
// ".._.._etc_passwd", then loses its leading "..". The last case caps the name at 120 characters
// while keeping ".pdf".
TEST(Mime, AttachmentNamesAreSanitisedForDisk)
{
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {"../../etc/passwd", "_.._etc_passwd"},
        {"a/b\\c.txt", "a_b_c.txt"},
        {".hidden", "hidden"},
        {"...", "attachment"},
        {"", "attachment"},
        {"..", "attachment"},
        {QString::fromUtf8("tab\there\x01\x7f.txt"), "tabhere.txt"},
        {"line\r\nbreak.doc", "linebreak.doc"},
        {"-rf", "rf"},
        {"C:\\Windows\\evil.exe", "C__Windows_evil.exe"},
        {QString(300, 'x') + ".pdf", QString(116, 'x') + ".pdf"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(mime::sanitiseFileName(c.in), c.out) << c.in.toStdString();
}

// Names are cut by their UTF-8 bytes, whole characters at a time, and the spool can
// write them (and number a second one) on a file system with a 255-byte limit.
TEST(Mime, LongNonLatinNamesAreCutByEncodedBytes)
{
    // U+65E5 takes 3 UTF-8 bytes, so 200 of them make 600 bytes before ".pdf".
    const QString cjk = QString(200, QChar(0x65e5)) + QStringLiteral(".pdf");
    QString emoji;
    // Each emoji is 4 UTF-8 bytes and two UTF-16 units, so a cut by QChar position could split a
    // surrogate pair.
    for (int i = 0; i < 100; ++i)
        emoji += QString::fromUcs4(U"\U0001F600", 1);
    const QString mixed = QStringLiteral("a") + emoji + QStringLiteral(".txt");
    for (const QString &name : {cjk, emoji, mixed}) {
        const QString safe = mime::sanitiseFileName(name);
        // The cut lands between 190 and 200 encoded bytes, whatever the width of the characters.
        EXPECT_LE(safe.toUtf8().size(), 200) << safe.toStdString();
        EXPECT_GT(safe.toUtf8().size(), 190) << "cut no shorter than needed";
        // A lone surrogate would not survive the UTF-8 round trip unchanged, so equality shows the
        // cut fell between whole characters.
        EXPECT_EQ(QString::fromUtf8(safe.toUtf8()), safe) << "no surrogate pair split";
        EXPECT_EQ(safe.endsWith(QLatin1String(".pdf")), name.endsWith(QLatin1String(".pdf")));
    }
    // Worked: 65 × 3 + 4 = 199 bytes fits, while a 66th character would make 202, over the 200
    // limit.
    EXPECT_EQ(mime::sanitiseFileName(cjk), QString(65, QChar(0x65e5)) + QStringLiteral(".pdf"));

    // The second write of the same name is numbered " (2)" before the extension. The 199-byte name
    // still leaves room for those 4 extra bytes under a 255-byte file name limit.
    messaging::AttachmentSpool spool;
    const auto first = spool.write(QStringLiteral("1/2"), cjk, "one");
    ASSERT_TRUE(first.ok()) << first.error().text.toStdString();
    const auto second = spool.write(QStringLiteral("2/2"), cjk, "two");
    ASSERT_TRUE(second.ok()) << second.error().text.toStdString();
    EXPECT_TRUE(QFileInfo(second.value()).fileName().endsWith(QStringLiteral(" (2).pdf")));
}

// A secret's own buffer is zeroed in place; one shared with another holder is left to
// that holder (writing to it would zero a fresh copy and leave the original).
TEST(Secrets, WipeZeroesTheBytesItOwns)
{
    QString text = QString::fromUtf8("correct horse battery staple"); // on the heap, as typed text is
    const QChar *chars = text.constData();
    const qsizetype n = text.size();
    wipe(text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(text.constData(), chars) << "zeroed in place, the allocation kept";
    for (qsizetype i = 0; i < n; ++i)
        ASSERT_EQ(chars[i].unicode(), 0) << i;

    // QByteArrayLiteral data is static, so append('!') moves it into a heap buffer that can be
    // written. Its 17 characters plus "!" give the 18 bytes checked below.
    QByteArray utf8 = QByteArrayLiteral("s3cret-bytes-here").append('!');
    const char *bytes = utf8.constData();
    wipe(utf8);
    for (int i = 0; i < 18; ++i)
        ASSERT_EQ(bytes[i], 0) << i;

    QString owner = QStringLiteral("shared secret");
    // detach() gives owner its own heap buffer instead of the literal's static data. holder then
    // shares that buffer, so wiping holder only drops its reference and empties it.
    owner.detach();
    QString holder = owner;
    wipe(holder);
    EXPECT_TRUE(holder.isEmpty());
    EXPECT_EQ(owner, "shared secret") << "the owner wipes its own";
    wipe(owner);
    EXPECT_TRUE(owner.isEmpty());
}

// A build and parse round trip: named and unnamed recipients, a non-ASCII sender, subject and
// attachment name, a 70000-byte binary attachment without a type, and one with an explicit
// text/plain type.
TEST(Mime, BuildsMessagesThatParseBack)
{
    OutgoingMessage out;
    out.from = {QString::fromUtf8("Zoë"), "zoe@example.org"};
    out.recipients = {{RecipientType::To, "Ann", "ann@example.org"},
                      {RecipientType::Cc, QString(), "cat@example.org"},
                      {RecipientType::Bcc, "Hidden", "hidden@example.org"}};
    out.subject = QString::fromUtf8("Ünïcode subject");
    out.text = "first\nsecond";
    out.receiptRequested = true;
    QByteArray binary(70000, '\0');
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 7);
    out.attachments = {{.name = QString::fromUtf8("größe.bin"), .content = binary},
                       {.name = "notes.txt", .mimeType = "text/plain", .content = "n"}};
    auto built = mime::build(out);
    ASSERT_TRUE(built);
    const QByteArray raw = built.value();
    // Bcc addresses appear nowhere in the built text, which is also why the parse below finds only
    // two recipients.
    EXPECT_FALSE(raw.contains("hidden@example.org")) << "Bcc never in the headers";
    EXPECT_TRUE(raw.contains("Disposition-Notification-To:"));

    const auto back = mime::parse(raw);
    EXPECT_EQ(back.from.name, QString::fromUtf8("Zoë"));
    EXPECT_EQ(back.subject, out.subject);
    EXPECT_EQ(back.recipients.size(), 2);
    // The "\n" in out.text comes back as CRLF; startsWith allows for a line end added after it.
    EXPECT_TRUE(back.content.noteText.startsWith("first\r\nsecond"));
    EXPECT_TRUE(back.content.receiptRequested);
    ASSERT_EQ(back.content.attachments.size(), 2);
    EXPECT_EQ(back.content.attachments[0].name, QString::fromUtf8("größe.bin"));
    EXPECT_EQ(back.content.attachments[0].content, binary);
    // A Date header is present after the round trip, although out sets no date.
    EXPECT_TRUE(back.date.isValid());

    out.receiptRequested = false;
    // With the flag cleared, the receipt header is left out entirely.
    EXPECT_FALSE(mime::build(out).value().contains("Disposition-Notification-To:"));
}

// An attachment given by its file is encoded from the file while the message is built.
TEST(Mime, AttachmentsAreStreamedFromTheirFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    // 3 MiB is divisible by 3, so the extra 17 bytes leave a remainder of 2 and the last base64
    // group must be padded.
    QByteArray bytes(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 31 + i / 7);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();

    OutgoingMessage out;
    out.from = {"me", "me@example.org"};
    out.recipients = {{RecipientType::To, "Ann", "ann@example.org"}};
    out.subject = "file";
    OutgoingAttachment a;
    a.name = "big.bin";
    // Only the path is set, with content left empty, so the bytes that parse back can only have
    // come from the file.
    a.path = path;
    out.attachments = {a};
    const auto built = mime::build(out);
    ASSERT_TRUE(built);
    EXPECT_EQ(mime::parse(built.value()).content.attachments.value(0).content, bytes);

    out.attachments[0].path = dir.filePath(QStringLiteral("gone.bin"));
    // A path that no longer exists fails the whole build with AttachmentNotFound, rather than
    // sending without the attachment.
    EXPECT_EQ(mime::build(out).error().number, errc::AttachmentNotFound);
}

// CR, LF and other control characters such as 0x01, whether in the subject or in an address, make
// build fail with InvalidText. They are not encoded or stripped. Each check starts from a fresh
// copy of out, so only one field is bad at a time.
TEST(Mime, BuildRefusesControlCharactersInHeaders)
{
    OutgoingMessage out;
    out.from = {"me", "me@example.org"};
    out.recipients = {{RecipientType::To, "Ann", "ann@example.org"}};
    for (const QString &bad : {QStringLiteral("a\r\nBcc: x@y"), QStringLiteral("nul\x01")}) {
        OutgoingMessage m = out;
        m.subject = bad;
        EXPECT_EQ(mime::build(m).error().number, errc::InvalidText);
        m = out;
        m.recipients[0].address = bad;
        EXPECT_EQ(mime::build(m).error().number, errc::InvalidText);
    }
}

TEST(Mime, SeveralMegabyteMessage)
{
    OutgoingMessage out;
    out.from = {"me", "me@example.org"};
    out.recipients = {{RecipientType::To, "Ann", "ann@example.org"}};
    out.subject = "big";
    QString text;
    for (int i = 0; i < 60000; ++i)
        text += QStringLiteral("line %1 of a long message body\n").arg(i);
    out.text = text;
    out.attachments = {{.name = "big.bin", .content = QByteArray(4 * 1024 * 1024, 'z')}};
    const QByteArray raw = mime::build(out).value();
    // About 2 MB of text lines plus the 4 MiB attachment, which base64 grows by a third, take the
    // raw message past 6 MiB.
    ASSERT_GT(raw.size(), 6 * 1024 * 1024);
    const auto back = mime::parse(raw);
    EXPECT_EQ(back.content.attachments.value(0).content.size(), 4 * 1024 * 1024);
    // The last of the 60000 lines survives the round trip, so the long body is not cut short.
    EXPECT_TRUE(back.content.noteText.contains("line 59999 of"));
}

} // namespace
