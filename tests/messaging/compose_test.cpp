// The plain rules behind the compose buffer: answer subjects and recipients,
// placeholders, and name resolution.
#include "platform/messaging/addressbook.h"
#include "platform/messaging/compose.h"

#include <gtest/gtest.h>

using namespace messaging;

namespace {

// Each case gives a subject, an answer kind and the subject expected back. A reply adds "RE: "
// unless the subject already starts with it, in any case. A forward adds "FW: " even on top of
// "RE: ". "Regarding" gets the prefix, so a bare "Re" without the colon and blank does not count.
// An empty subject still gets "RE: ".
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
    // The streamed input names the failing case in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(answerSubject(c.in, c.kind), c.out) << c.in.toStdString();
}

TEST(Compose, ReplyAllDropsOurselvesAndDuplicates)
{
    const Mailbox from{"Ann", "ann@example.org"};
    const QList<Recipient> recipients = {
        {RecipientType::To, "Me", "ME@example.org"},
        {RecipientType::To, "Ann again", "ann@example.org"},
        {RecipientType::To, "Bob", "bob@example.org"},
        {RecipientType::Cc, "Bob", "bob@example.org"},
        {RecipientType::Cc, "Cat", "cat@example.org"},
    };
    const auto all = answerRecipients(from, recipients, "me@example.org", ReplyKind::ReplyAll);
    QStringList got;
    // Each recipient is flattened to "type:address" so that type, address and order are compared
    // in one list. In the expected list, To prints as 1 and Cc as 2.
    for (const auto &r : all)
        got << QStringLiteral("%1:%2").arg(int(r.type)).arg(r.address);
    EXPECT_EQ(got, QStringList({"1:ann@example.org", "1:bob@example.org", "2:cat@example.org"}));
    // A plain reply answers only the sender, and a forward has no recipients.
    EXPECT_EQ(answerRecipients(from, recipients, "me@example.org", ReplyKind::Reply).size(), 1);
    EXPECT_TRUE(answerRecipients(from, recipients, "me@example.org", ReplyKind::Forward).isEmpty());
}

TEST(Compose, PlaceholdersAreRemovedOnlyWhereAStarStands)
{
    // Builds attachments that have nothing set but their position in the body text.
    auto at = [](std::initializer_list<int> positions) {
        QList<ComposeAttachment> list;
        for (int p : positions) {
            ComposeAttachment a;
            a.position = p;
            list.append(a);
        }
        return list;
    };
    // Each star is removed only where an attachment's position points at it. In "*Body", position
    // 0 listed twice removes one star. In "a*b*c", positions 3 and 1 given out of order still
    // remove both stars. Positions on a letter, past the end (5) or negative (-1) leave the text
    // as it is.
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

TEST(Compose, RecipientText)
{
    // Pieces are split on ';' and trimmed, empty or blank pieces are dropped, and empty text gives
    // an empty list.
    EXPECT_EQ(splitRecipientText(" a; b ;c"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(splitRecipientText("a;;b; "), QStringList({"a", "b"}));
    EXPECT_TRUE(splitRecipientText("").isEmpty());
}

TEST(Resolve, ExactBeforePrefixAndAmbiguity)
{
    // Eve is listed twice with one address, for the duplicate case below.
    const QList<Mailbox> book = {{"Dan", "dan@example.org"},
                                 {"Dana Scully", "dana@example.org"},
                                 {"Danny", "danny@example.org"},
                                 {"Eve", "eve@example.org"},
                                 {"Eve", "eve@example.org"}};
    // An error of 0 means success, and then the address is checked too. Text that is already an
    // address is taken as it is. A display name with a quoted comma still yields the address
    // inside the angle brackets. A line break is rejected as invalid text.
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
        // Success and each error are folded into one number so that a single expectation covers
        // both outcomes.
        EXPECT_EQ(r.ok() ? 0 : r.error().number, c.error) << c.name.toStdString();
        if (r.ok())
            EXPECT_EQ(r.value().address, c.address) << c.name.toStdString();
    }
}

} // namespace
