// The IMAP engine's decoding of what servers send: header words, part locators,
// transfer encodings and note text. Tables of ordinary and hostile input.
#include "platform/messaging/imapstructure.h"

#include <libetpan/libetpan.h>

#include <cstring>

#include <gtest/gtest.h>

using namespace messaging;

// Plain and raw UTF-8 text pass through unchanged. B and Q encoded words are decoded, and Q turns
// "_" into a space. The space between two adjacent encoded words is dropped, but the spaces next
// to plain text are kept. A "*en" language suffix is ignored, non-UTF-8 charsets are converted,
// and a truncated word or an unknown encoding letter is left exactly as written.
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
        SCOPED_TRACE(c.in);
        EXPECT_EQ(imap::decodeWords(c.in), c.out);
    }
    // A null pointer gives an empty string, not a crash.
    EXPECT_EQ(imap::decodeWords(nullptr), QString());
    // Malformed words never crash and never lose the text.
    EXPECT_TRUE(imap::decodeWords("=?utf-8?Q?unterminated").contains(QLatin1String("unterminated")));
    // Characters that are invalid in base64 still leave some visible text.
    EXPECT_FALSE(imap::decodeWords("=?utf-8?B?!!!?=").isEmpty());
}

// A locator is section numbers joined by single dots, then optionally ";" and a transfer encoding.
// The encoding is lowercased and defaults to 7bit. Zero, a sign, a path, an empty section, an
// inner space or a number past 32 bits (4294967296 is one past the largest quint32) all leave the
// number list empty.
TEST(ImapDecoding, PartLocatorsAcceptOnlySectionNumbers)
{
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
        // A locator is valid exactly when it has at least one section number.
        EXPECT_EQ(locator.valid(), !c.numbers.empty());
        if (locator.valid()) {
            EXPECT_EQ(locator.encoding, c.encoding);
            // Writing a valid locator back out with toPartId and parsing it again gives the same
            // numbers.
            EXPECT_EQ(imap::PartLocator::parse(locator.toPartId()).numbers, c.numbers);
        }
    }
}

// Base64 decoding skips the CR LF breaks. In quoted-printable, "=3D" becomes "=" and the soft
// break "=\r\n" vanishes. 7bit text and empty input pass through unchanged.
TEST(ImapDecoding, TransferEncodingsAndNoteText)
{
    EXPECT_EQ(imap::decodeTransfer("aGVs\r\nbG8=\r\n", "base64"), QByteArray("hello"));
    EXPECT_EQ(imap::decodeTransfer("a=3Db=\r\nc", "quoted-printable"), QByteArray("a=bc"));
    EXPECT_EQ(imap::decodeTransfer("as is\r\n", "7bit"), QByteArray("as is\r\n"));
    EXPECT_EQ(imap::decodeTransfer("", "base64"), QByteArray());

    // noteText turns every line end, whether LF, CR LF or lone CR, into CR LF.
    EXPECT_EQ(imap::noteText("one\ntwo\r\nthree\rfour", "us-ascii", false),
              QStringLiteral("one\r\ntwo\r\nthree\r\nfour"));
    EXPECT_EQ(imap::noteText("caf\xe9", "ISO-8859-1", false), QStringLiteral("café"));
    // With an empty charset, UTF-8 bytes are read as UTF-8. With an unknown charset, the byte e9
    // still comes out as é.
    EXPECT_EQ(imap::noteText("caf\xc3\xa9", "", false), QStringLiteral("café"));
    EXPECT_EQ(imap::noteText("caf\xe9", "x-no-such-charset", false), QStringLiteral("café"));
    // With the HTML flag set, tags are removed and the visible text is kept.
    const QString fromHtml = imap::noteText("<p>Hello <b>there</b></p><script>x()</script>", "utf-8", true);
    EXPECT_TRUE(fromHtml.contains(QStringLiteral("Hello"))) << fromHtml.toStdString();
    EXPECT_FALSE(fromHtml.contains(QLatin1Char('<'))) << fromHtml.toStdString();
}

namespace {

// A BODYSTRUCTURE of `levels` nested multiparts around one text part, as libetpan
// would hand it over. Built and freed level by level: libetpan's own free recurses.
struct DeepMessage
{
    // Starts from one text/plain 7bit part of size 5 and wraps it in multipart/mixed `levels`
    // times, each time as the only child. It then attaches that tree, together with UID 7, to a
    // message attribute list.
    explicit DeepMessage(int levels)
    {
        mailimap_body *body = mailimap_body_new(
            MAILIMAP_BODY_1PART,
            mailimap_body_type_1part_new(
                MAILIMAP_BODY_TYPE_1PART_TEXT, nullptr, nullptr,
                mailimap_body_type_text_new(strdup("plain"),
                                            mailimap_body_fields_new(nullptr, nullptr, nullptr,
                                                                     mailimap_body_fld_enc_new(MAILIMAP_BODY_FLD_ENC_7BIT, nullptr), 5),
                                            1),
                nullptr),
            nullptr);
        // After n passes the text part sits n levels down, so with 5 levels its section path is
        // 1.1.1.1.1.
        for (int i = 0; i < levels; ++i) {
            clist *children = clist_new();
            clist_append(children, body);
            body = mailimap_body_new(MAILIMAP_BODY_MPART, nullptr,
                                     mailimap_body_type_mpart_new(children, strdup("mixed"), nullptr));
        }
        clist *items = clist_new();
        clist_append(items, mailimap_msg_att_item_new(
                                MAILIMAP_MSG_ATT_ITEM_STATIC, nullptr,
                                mailimap_msg_att_static_new(MAILIMAP_MSG_ATT_UID, nullptr, nullptr, nullptr, nullptr,
                                                            nullptr, 0, 0, nullptr, nullptr, nullptr, 7),
                                nullptr));
        clist_append(items, mailimap_msg_att_item_new(
                                MAILIMAP_MSG_ATT_ITEM_STATIC, nullptr,
                                mailimap_msg_att_static_new(MAILIMAP_MSG_ATT_BODYSTRUCTURE, nullptr, nullptr, nullptr,
                                                            nullptr, nullptr, 0, 0, body, nullptr, nullptr, 0),
                                nullptr));
        // att now owns the whole body tree. root is kept only so the destructor can walk down the
        // tree.
        att = mailimap_msg_att_new(items);
        root = body;
    }
    // Each level's single child is removed from its list before the level is freed, so
    // mailimap_body_free only ever sees an empty list and never recurses. root is skipped here
    // because att frees it.
    ~DeepMessage()
    {
        // Unlink each level from its child before freeing it.
        mailimap_body *body = root;
        while (body && body->bd_type == MAILIMAP_BODY_MPART) {
            clist *children = body->bd_data.bd_body_mpart->bd_list;
            auto *child = static_cast<mailimap_body *>(clist_content(clist_begin(children)));
            clist_delete(children, clist_begin(children));
            if (body != root)
                mailimap_body_free(body);
            body = child;
        }
        // This frees the innermost text part. With zero levels the text part is root itself and is
        // left for att to free.
        if (body != root)
            mailimap_body_free(body);
        mailimap_msg_att_free(att); // frees the (now childless) root
    }
    mailimap_msg_att *att = nullptr;
    mailimap_body *root = nullptr;
};

} // namespace

// At 100000 levels the UID is still read and structureFromAttributes still succeeds, but it gives
// up before reaching the text part. At 5 levels the part is found.
TEST(ImapDecoding, DeeplyNestedStructureIsWalkedToABoundedDepth)
{
    {
        DeepMessage hostile(100000);
        Envelope row;
        ASSERT_TRUE(imap::envelopeFromAttributes(hostile.att, row));
        EXPECT_EQ(row.uid, 7u);
        imap::Structure structure;
        ASSERT_TRUE(imap::structureFromAttributes(hostile.att, 7, structure));
        EXPECT_TRUE(structure.textPart.partId.isEmpty()) << "the text is beyond the depth that is walked";
    }
    {
        // Ordinary nesting still finds the text.
        DeepMessage nested(5);
        imap::Structure structure;
        ASSERT_TRUE(imap::structureFromAttributes(nested.att, 7, structure));
        // Five first-child steps give five "1" sections, followed by the encoding.
        EXPECT_EQ(structure.textPart.partId, QStringLiteral("1.1.1.1.1;7bit"));
    }
}
