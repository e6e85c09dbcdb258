// The IMAP engine's decoding of what servers send: header words, part locators,
// transfer encodings and note text. Tables of ordinary and hostile input.
#include "platform/messaging/imapstructure.h"

#include <gtest/gtest.h>

using namespace messaging;

// Each row pairs raw header bytes with the text expected back: encoded words in B and Q form,
// lower-case charset and encoding letters, adjacent encoded words joined without the space between
// them, a language tag after an asterisk, non-UTF-8 charsets, and malformed words that must come
// back unchanged.
TEST(ImapDecoding, HeaderWords)
{
    const struct
    {
        const char *in;
        QString out;
    } cases[] = {
        {"plain text", QStringLiteral("plain text")},
        {"caf\xc3\xa9 raw UTF-8", QStringLiteral("café raw UTF-8")},
        {"=?UTF-8?B?w7xiZXI=?=", QStringLiteral("über")},
        {"=?UTF-8?Q?Gr=C3=BC=C3=9Fe_1?=", QStringLiteral("Grüße 1")},
        {"=?utf-8?q?a?= =?utf-8?q?b?=", QStringLiteral("ab")},
        {"x =?utf-8?q?a?= y", QStringLiteral("x a y")},
        {"=?ISO-8859-1?Q?caf=E9?=", QStringLiteral("café")},
        {"=?UTF-8*en?Q?hi?=", QStringLiteral("hi")},
        {"=?KOI8-R?B?8NLJ18XU?=", QStringLiteral("Привет")},
        {"=?", QStringLiteral("=?")},
        {"=?utf-8?X?what?=", QStringLiteral("=?utf-8?X?what?=")},
    };
    for (const auto &c : cases) {
        // The trace tags any failure with its input, so a broken row can be told apart from the
        // others.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(imap::decodeWords(c.in), c.out);
    }
    // A null input must give an empty string, not a crash.
    EXPECT_EQ(imap::decodeWords(nullptr), QString());
    // Malformed words never crash and never lose the text.
    EXPECT_TRUE(imap::decodeWords("=?utf-8?Q?unterminated").contains(QLatin1String("unterminated")));
    EXPECT_FALSE(imap::decodeWords("=?utf-8?B?!!!?=").isEmpty());
}

TEST(ImapDecoding, PartLocatorsAcceptOnlySectionNumbers)
{
    // An empty numbers list marks a row the parser must reject, yet the encoding after the
    // semicolon is still lower-cased and kept, and an id without one defaults to 7bit.
    const struct
    {
        const char *id;
        std::vector<quint32> numbers;
        QByteArray encoding;
    } cases[] = {
        {"2;base64", {2}, "base64"},
        {"1.3;Quoted-Printable", {1, 3}, "quoted-printable"},
        {"1", {1}, "7bit"},
        {"", {}, "7bit"},
        {"0;base64", {}, "base64"},
        {"../1;base64", {}, "base64"},
        {"1..2;7bit", {}, "7bit"},
        {"-1;7bit", {}, "7bit"},
        {"4294967296;7bit", {}, "7bit"},
        {"1 2;7bit", {}, "7bit"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        const imap::PartLocator locator = imap::PartLocator::parse(QString::fromUtf8(c.id));
        EXPECT_EQ(locator.numbers, c.numbers);
        // Validity means having numbers, so zero, path steps, empty segments, negatives, values
        // past 32 bits and spaces each reject the whole id.
        EXPECT_EQ(locator.valid(), !c.numbers.empty());
        if (locator.valid()) {
            EXPECT_EQ(locator.encoding, c.encoding);
            // The id built back from a valid locator must parse to the same numbers.
            EXPECT_EQ(imap::PartLocator::parse(locator.toPartId()).numbers, c.numbers);
        }
    }
}

TEST(ImapDecoding, TransferEncodingsAndNoteText)
{
    // Line breaks inside base64 are skipped; in quoted-printable a soft break "=\r\n" joins lines
    // and "=3D" gives "="; 7bit passes bytes through unchanged.
    EXPECT_EQ(imap::decodeTransfer("aGVs\r\nbG8=\r\n", "base64"), QByteArray("hello"));
    EXPECT_EQ(imap::decodeTransfer("a=3Db=\r\nc", "quoted-printable"), QByteArray("a=bc"));
    EXPECT_EQ(imap::decodeTransfer("as is\r\n", "7bit"), QByteArray("as is\r\n"));
    EXPECT_EQ(imap::decodeTransfer("", "base64"), QByteArray());

    // Bare LF and bare CR both come out as CRLF.
    EXPECT_EQ(imap::noteText("one\ntwo\r\nthree\rfour", "us-ascii", false),
              QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
    EXPECT_EQ(imap::noteText("caf\xe9", "ISO-8859-1", false), QStringLiteral("café"));
    // With no charset, UTF-8 bytes decode as UTF-8; with an unknown charset, the single byte 0xE9
    // still decodes to é.
    EXPECT_EQ(imap::noteText("caf\xc3\xa9", "", false), QStringLiteral("café"));
    EXPECT_EQ(imap::noteText("caf\xe9", "x-no-such-charset", false), QStringLiteral("café"));
    // The last argument marks HTML input; the check only requires the text to survive and every
    // tag to be gone.
    const QString fromHtml = imap::noteText("<p>Hello <b>there</b></p><script>x()</script>", "utf-8", true);
    EXPECT_TRUE(fromHtml.contains(QStringLiteral("Hello"))) << fromHtml.toStdString();
    EXPECT_FALSE(fromHtml.contains(QLatin1Char('<'))) << fromHtml.toStdString();
}
