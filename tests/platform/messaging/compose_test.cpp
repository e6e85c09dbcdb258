// The plain rules behind the compose buffer: answer subjects and recipients,
// placeholders, and name resolution.
#include "platform/messaging/addressbook.h"
#include "platform/messaging/compose.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <gtest/gtest.h>

using namespace messaging;

namespace {

// Each case gives a subject, an answer kind and the subject expected back. Reply and ReplyAll add
// "RE: " unless the subject already starts with it in any letter case ("re: lunch" stays as it
// is). Forward adds "FW: " unless that prefix is already there, and a reply prefix does not count.
// A word that merely begins with "Re", such as "Regarding", still gets the prefix, and an empty
// subject yields the prefix alone.
TEST(Compose, AnswerSubjects)
{
    const struct
    {
        QString in;
        ReplyKind kind;
        QString out;
    } cases[] = {
        {"Lunch", ReplyKind::Reply, "RE: Lunch"},
        {"RE: Lunch", ReplyKind::ReplyAll, "RE: Lunch"},
        {"re: lunch", ReplyKind::Reply, "re: lunch"},
        {"Lunch", ReplyKind::Forward, "FW: Lunch"},
        {"FW: Lunch", ReplyKind::Forward, "FW: Lunch"},
        {"RE: Lunch", ReplyKind::Forward, "FW: RE: Lunch"},
        {"Regarding", ReplyKind::Reply, "RE: Regarding"},
        {"", ReplyKind::Reply, "RE: "},
    };
    // The input subject is streamed into the failure message so a failing row can be told apart
    // from the others in the table.
    for (const auto &c : cases)
        EXPECT_EQ(answerSubject(c.in, c.kind), c.out) << c.in.toStdString();
}

TEST(Compose, ReplyAllDropsOurselvesAndDuplicates)
{
    // The sender Ann also appears among the To recipients, and our own address appears in upper
    // case. The reply-all case therefore checks both dropping the sender's duplicate and dropping
    // ourselves regardless of case.
    const Mailbox from{"Ann", "ann@example.org"};
    const QList<Recipient> recipients = {
        {RecipientType::To, "Me", "ME@example.org"},
        {RecipientType::To, "Ann again", "ann@example.org"},
        {RecipientType::To, "Bob", "bob@example.org"},
        {RecipientType::Cc, "Bob", "bob@example.org"},
        {RecipientType::Cc, "Cat", "cat@example.org"},
    };
    // Expected: the sender first, then Bob once as To with his Cc duplicate gone, then Cat as Cc.
    // "Me" is dropped even though its case differs from the address passed in. Each expected
    // string pairs int(type) with the address, so a wrong recipient type also fails the
    // comparison.
    const auto all = answerRecipients(from, recipients, "me@example.org", ReplyKind::ReplyAll);
    QStringList got;
    for (const auto &r : all)
        got << QStringLiteral("%1:%2").arg(int(r.type)).arg(r.address);
    EXPECT_EQ(got, QStringList({"1:ann@example.org", "1:bob@example.org", "2:cat@example.org"}));
    // Plain Reply answers only the sender, giving one recipient, and Forward starts with no
    // recipients at all.
    EXPECT_EQ(answerRecipients(from, recipients, "me@example.org", ReplyKind::Reply).size(), 1);
    EXPECT_TRUE(answerRecipients(from, recipients, "me@example.org", ReplyKind::Forward).isEmpty());
}

TEST(Compose, PlaceholdersAreRemovedOnlyWhereAStarStands)
{
    // Builds attachments that carry only a position, in the order given, so each case varies
    // nothing but where the placeholders stand.
    auto at = [](std::initializer_list<int> positions) {
        QList<ComposeAttachment> list;
        for (int p : positions) {
            ComposeAttachment a;
            a.position = p;
            list.append(a);
        }
        return list;
    };
    // Traced cases: in "**Body", positions 0 and 1 drop both stars. In "*Body", two attachments at
    // position 0 remove that single star once. Position 4 in "Body*" removes the trailing star,
    // and a position over a letter removes nothing. "a*b*c" with positions 3 and 1 loses both
    // stars whatever the list order. Out-of-range positions 5 and -1 leave "*" untouched, and an
    // empty text stays empty.
    const struct
    {
        QString text;
        QList<ComposeAttachment> attachments;
        QString out;
    } cases[] = {
        {"**Body", at({0, 1}), "Body"},
        {"*Body", at({0, 0}), "Body"},
        {"Body*", at({4}), "Body"},
        {"Body", at({0}), "Body"},
        {"a*b*c", at({3, 1}), "abc"},
        {"*", at({5, -1}), "*"},
        {"", at({0}), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(removePlaceholders(c.text, c.attachments), c.out) << c.text.toStdString();
}

// Splitting on semicolons trims blanks around each name and drops empty pieces. Doubled or
// trailing separators and an empty string therefore add no entries.
TEST(Compose, RecipientText)
{
    EXPECT_EQ(splitRecipientText(" a; b ;c"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(splitRecipientText("a;;b; "), QStringList({"a", "b"}));
    EXPECT_TRUE(splitRecipientText("").isEmpty());
}

TEST(Resolve, ExactBeforePrefixAndAmbiguity)
{
    // "Dan" is both an exact entry and a prefix of two others, and "Eve" appears twice with
    // identical fields. This lets the test check exact-over-prefix precedence and that identical
    // entries count as one.
    const QList<Mailbox> book = {{"Dan", "dan@example.org"},
                                 {"Dana Scully", "dana@example.org"},
                                 {"Danny", "danny@example.org"},
                                 {"Eve", "eve@example.org"},
                                 {"Eve", "eve@example.org"}};
    // Error 0 means success with the given address; otherwise the errc number is expected. "Da"
    // prefixes three distinct entries, so it is ambiguous. A bare address, or a quoted display
    // name followed by an angle-bracketed address, resolves to that address even though it is not
    // in the book. Text with a line break is refused.
    const struct
    {
        QString name;
        int error;
        QString address;
    } cases[] = {
        {"dan", 0, "dan@example.org"},         // exact wins over the prefixes
        {"DANA", 0, "dana@example.org"},       // unique prefix, any case
        {"Da", errc::AmbiguousRecipient, ""},
        {"eve", 0, "eve@example.org"},         // the same entry twice is not ambiguous
        {"Zed", errc::UnknownRecipient, ""},
        {"", errc::UnknownRecipient, ""},      // never a prefix of every entry
        {"x@y.org", 0, "x@y.org"},
        {"\"Q, R\" <q@r.org>", 0, "q@r.org"},
        {"a\nb", errc::InvalidText, ""},
    };
    for (const auto &c : cases) {
        const auto r = resolveName(c.name, book);
        // Mapping success to 0 lets one comparison cover both outcomes; the address is checked
        // only when a value exists.
        EXPECT_EQ(r.ok() ? 0 : r.error().number, c.error) << c.name.toStdString();
        if (r.ok()) {
            EXPECT_EQ(r.value().address, c.address) << c.name.toStdString();
        }
    }
}

// The buffer as it goes out: placeholders removed on request, attachments read from
// their files or carried, names defaulted; every fault that stops a send, as a value.
TEST(Compose, OutgoingMessageFromBuffer)
{
    // A real file is needed for the path-based attachment. It lives in a temporary directory that
    // is removed when dir leaves scope.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("file bytes");
    file.close();

    ComposeBuffer buffer;
    buffer.subject = "Hello";
    // The two stars sit at indexes 4 and 10, matching the two attachment positions. Removal
    // therefore gives "see  and ", with the spaces around each star kept.
    buffer.noteText = "see * and *";
    buffer.receiptRequested = true;
    buffer.recipients = {{RecipientType::To, "Bob", "bob@example.org"}};
    ComposeAttachment fromFile;
    fromFile.path = file.fileName();
    fromFile.position = 4;
    ComposeAttachment carried;
    carried.position = 10;
    carried.content = QByteArray("carried");
    buffer.attachments = {fromFile, carried};
    const Mailbox from{"Me", "me@example.org"};

    // The third argument asks for placeholder removal; the same buffer passed with false keeps the
    // stars.
    Result<OutgoingMessage> out = outgoingMessage(buffer, from, true);
    ASSERT_TRUE(out.ok()) << out.error().text.toStdString();
    EXPECT_EQ(out.value().from.address, "me@example.org");
    EXPECT_EQ(out.value().text, "see  and ");
    EXPECT_TRUE(out.value().receiptRequested);
    ASSERT_EQ(out.value().attachments.size(), 2);
    // The file attachment is named after the file itself, while the carried one, which has neither
    // path nor name, gets the name "attachment".
    EXPECT_EQ(out.value().attachments[0].name, "notes.txt");
    // The file is named, not read: the engine streams it into the message it builds.
    EXPECT_EQ(out.value().attachments[0].path, file.fileName());
    EXPECT_TRUE(out.value().attachments[0].content.isEmpty());
    EXPECT_EQ(out.value().attachments[1].name, "attachment");
    EXPECT_EQ(out.value().attachments[1].content, "carried");
    EXPECT_EQ(outgoingMessage(buffer, from, false).value().text, "see * and *");

    // Each fault spoils exactly one thing in an otherwise valid buffer. A subject carrying CR LF
    // followed by a header line is refused as InvalidText, and a directory path is treated like a
    // missing file.
    const struct
    {
        const char *name;
        std::function<void(ComposeBuffer &)> spoil;
        int error;
    } faults[] = {
        {"no recipient", [](ComposeBuffer &b) { b.recipients.clear(); }, errc::NoRecipients},
        {"subject line break", [](ComposeBuffer &b) { b.subject = "a\r\nBcc: x@y"; }, errc::InvalidText},
        {"attachment name control", [](ComposeBuffer &b) { b.attachments[1].name = "a\nb"; }, errc::InvalidText},
        {"missing file", [&](ComposeBuffer &b) { b.attachments[0].path = dir.filePath("gone"); }, errc::AttachmentNotFound},
        {"folder as file", [&](ComposeBuffer &b) { b.attachments[0].path = dir.path(); }, errc::AttachmentNotFound},
    };
    for (const auto &f : faults) {
        // A fresh copy per case keeps one spoil from leaking into the cases after it.
        ComposeBuffer spoiled = buffer;
        f.spoil(spoiled);
        Result<OutgoingMessage> r = outgoingMessage(spoiled, from, true);
        ASSERT_FALSE(r.ok()) << f.name;
        EXPECT_EQ(r.error().number, f.error) << f.name;
    }
}

} // namespace
