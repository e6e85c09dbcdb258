// Recipient text to recipient lists and back: splitting the boxes, Check Names against
// the address book, names that keep their addresses, and a name holding ";".
#include "composerfixture.h"

#include "mail/recipients.h"

#include <QLineEdit>
#include <QPushButton>

using platform::MapiMessages;

namespace {

// Recipient tests on the compose buffer; the fixture supplies logon, compose and address-book
// helpers, and boxes holds the texts of any message boxes shown.
class RecipientsTest : public ComposerFixture
{
protected:
    // The compose buffer's recipients as "type:name" lines.
    QStringList recipients() const
    {
        MapiMessages &m = *desk->MapiMess;
        QStringList out;
        for (int i = 0; i < m.RecipCount(); ++i) {
            // Moving RecipIndex changes the buffer's current recipient, which is left on the last
            // one.
            m.setRecipIndex(i);
            out << QString::number(m.RecipType()) + ':' + m.RecipDisplayName();
        }
        return out;
    }
};

// Types read as 1 for the To box and 2 for the Cc box; an empty or blank segment between or after
// ";" still yields an empty recipient, while a single trailing ";" with nothing after it adds
// none; quotes protect ";", and "" inside quotes stands for one quote.
TEST_F(RecipientsTest, BoxesSplitIntoOneRecipientPerName)
{
    logon();
    NewMsg *c = compose();
    ASSERT_NE(c, nullptr);
    const struct {
        const char *to;
        const char *cc;
        QStringList want;
    } cases[] = {
        {"a; b ;c", "", {"1:a", "1:b", "1:c"}},
        {"a;;b", "", {"1:a", "1:", "1:b"}},
        {"a; ", "", {"1:a", "1:"}},
        {"a;", "", {"1:a"}},
        {"", "", {}},
        {"", "x", {"2:x"}},
        {"a", " c ; d", {"1:a", "2:c", "2:d"}},
        {"\"Lee; Ann\"; b", "", {"1:Lee; Ann", "1:b"}},
        {"\"say \"\"hi\"\"\"", "", {"1:say \"hi\""}},
        {"\"open; b", "", {"1:\"open", "1:b"}}, // an unclosed quote reads plainly
    };
    for (const auto &t : cases) {
        c->txtTo->setText(QString::fromUtf8(t.to));
        c->txtcc->setText(QString::fromUtf8(t.cc));
        Module1::BuildRecipients(c, false);
        EXPECT_EQ(recipients(), t.want) << t.to << " | " << t.cc;
    }
    // Building again replaces rather than adds.
    Module1::BuildRecipients(c, false);
    EXPECT_EQ(recipients().size(), 2);
}

// To names are joined with ";" and no blank; a type with no recipients gives an empty string.
TEST_F(RecipientsTest, GetRecipientListJoinsByTypeWithoutBlanks)
{
    addMessage(QStringLiteral("S"), QStringLiteral("B"),
               {{messaging::RecipientType::To, "Bob", "bob@example.org"},
                {messaging::RecipientType::To, "Di", "di@example.org"}});
    logon();
    MapiMessages &m = *desk->MapiMess;
    m.setMsgIndex(0);
    EXPECT_EQ(Module1::GetRecipientList(m, MapiMessages::ToType), "Bob;Di");
    EXPECT_EQ(Module1::GetRecipientList(m, MapiMessages::CcType), "");
}

TEST_F(RecipientsTest, CheckNamesWritesTheResolvedNamesBack)
{
    logon();
    addToAddressBook(QStringLiteral("Alice Archer"), QStringLiteral("alice@example.org"));
    addToAddressBook(QStringLiteral("Bert Bell"), QStringLiteral("bert@example.org"));
    NewMsg *c = compose();
    ASSERT_NE(c, nullptr);
    // "alice archer" and "bert" must come back as the book's "Alice Archer" and "Bert Bell",
    // joined by ";" with no blank, while the typed address in Cc stays as it is.
    c->txtTo->setText(QStringLiteral("alice archer; bert"));
    c->txtcc->setText(QStringLiteral("carl@example.org"));
    c->ChkNames->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_EQ(c->txtTo->text(), "Alice Archer;Bert Bell");
    EXPECT_EQ(c->txtcc->text(), "carl@example.org");

    // An unknown name is reported and the boxes keep what the user typed.
    c->txtTo->setText(QStringLiteral("Alice Archer; Nobody Known"));
    c->ChkNames->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.at(0).contains("Nobody Known")) << boxes.at(0).toStdString();
    // The blank after ";" survives, showing the box was not rewritten.
    EXPECT_EQ(c->txtTo->text(), "Alice Archer; Nobody Known");
}

TEST_F(RecipientsTest, NamesFromAMessageKeepTheirAddressesUntilEdited)
{
    // Neither name is in the address book, and one holds ";".
    addMessage(QStringLiteral("Plans"), QStringLiteral("B"),
               {{messaging::RecipientType::To, "Lee; Ann", "ann.lee@example.org"},
                {messaging::RecipientType::Cc, "Zed", "zed@example.org"}});
    logon();
    // Reply All puts the sender first and quotes the name holding ";"; Check Names then keeps each
    // unchanged name's address from the message, though none is in the address book.
    NewMsg *c = compose(MapiMessages::ReplyAll);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->txtTo->text(), "Ann Lee;\"Lee; Ann\"");
    EXPECT_EQ(c->txtcc->text(), "Zed");
    c->ChkNames->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    MapiMessages &m = *desk->MapiMess;
    QStringList addresses;
    for (int i = 0; i < m.RecipCount(); ++i) {
        m.setRecipIndex(i);
        addresses << m.RecipDisplayName() + '=' + m.RecipAddress();
    }
    EXPECT_EQ(addresses, QStringList({"Ann Lee=ann@example.org", "Lee; Ann=ann.lee@example.org", "Zed=zed@example.org"}));
    EXPECT_EQ(c->txtTo->text(), "Ann Lee;\"Lee; Ann\"");

    // An edited name is somebody else: it must resolve on its own.
    c->txtcc->setText(QStringLiteral("Zeb"));
    c->ChkNames->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.at(0).contains("Zeb")) << boxes.at(0).toStdString();
}

} // namespace
