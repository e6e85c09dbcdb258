// Compose, reply, reply all and forward from the toolbar: the quoted header, the
// compose buffer, the composer or the service's send dialog, and which message is
// answered.
#include "composerfixture.h"

#include "mail/msgview.h"
#include "mail/reply.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using platform::MapiMessages;

namespace {

class ReplyTest : public ComposerFixture
{
protected:
    // Adds the message that header() spells out: from the fixture's sender, with two To recipients
    // and a two-line CRLF body.
    quint32 addPlans(const QString &text = QStringLiteral("Line one\r\nLine two"))
    {
        return addMessage(QStringLiteral("Plans"), text,
                          {{messaging::RecipientType::To, "Bob", "bob@example.org"},
                           {messaging::RecipientType::To, "Di", "di@example.org"}});
    }
    // The quote header is a dash line, then From, To, Cc, Subject and Date, then an empty line,
    // each ending in CRLF; the Cc line stays even when cc is empty.
    static QString header(const QString &cc = QString())
    {
        return QStringLiteral("-------------------------\r\n"
                              "From: Ann Lee\r\n"
                              "To: Bob;Di\r\n"
                              "Cc: %1\r\n"
                              "Subject: Plans\r\n"
                              "Date: Tuesday, March 2, 1999, 3:05PM\r\n"
                              "\r\n")
            .arg(cc);
    }
    // Lists the compose buffer's recipients as "type:name", leaving RecipIndex on the last one.
    QStringList bufferRecipients() const
    {
        MapiMessages &m = *desk->MapiMess;
        QStringList out;
        for (int i = 0; i < m.RecipCount(); ++i) {
            m.setRecipIndex(i);
            out << QString::number(m.RecipType()) + ':' + m.RecipDisplayName();
        }
        return out;
    }
};

TEST_F(ReplyTest, QuoteHeaderHasSevenLinesAndAnEmptyCcLine)
{
    addPlans();
    logon();
    MapiMessages &m = *desk->MapiMess;
    m.setMsgIndex(0);
    EXPECT_EQ(Module1::BuildQuoteHeader(m), header());
}

TEST_F(ReplyTest, ReplyReplyAllAndForwardFillTheComposer)
{
    addPlans();
    addMessage(QStringLiteral("Empty"), QString());
    logon();
    const struct {
        int index;
        const char *subject;
        const char *to;
    } cases[] = {
        {MapiMessages::Reply, "RE: Plans", "Ann Lee"},
        {MapiMessages::ReplyAll, "RE: Plans", "Ann Lee;Bob;Di"},
        {MapiMessages::Forward, "FW: Plans", ""},
    };
    // Row 0 is selected and clicked again before each compose, because composing moves the buffer
    // to index -1 with the new subject; Reply addresses the sender, Reply All the sender and then
    // the To list, and Forward nobody.
    for (const auto &t : cases) {
        list->MList->setCurrentRow(0);
        list->MList_Click();
        NewMsg *c = compose(t.index);
        ASSERT_NE(c, nullptr) << t.subject;
        EXPECT_EQ(c->windowTitle(), t.subject);
        EXPECT_EQ(c->txtsubject->text(), t.subject);
        EXPECT_EQ(c->txtTo->text(), t.to);
        EXPECT_EQ(c->txtcc->text(), "");
        EXPECT_EQ(c->Tag(), "-1");
        // The composer shows the body with LF where the buffer holds CRLF, hence the replace.
        EXPECT_EQ(c->txtNoteText->toPlainText(), QString(header() + "Line one\r\nLine two").replace("\r\n", "\n"));
        EXPECT_EQ(desk->MapiMess->MsgIndex(), -1);
        EXPECT_EQ(desk->MapiMess->MsgSubject(), t.subject);
    }
    // A message with an empty body: the header block alone, ending with the empty line.
    list->MList->setCurrentRow(1);
    list->MList_Click();
    NewMsg *c = compose(MapiMessages::Reply);
    EXPECT_TRUE(c->txtNoteText->toPlainText().endsWith("Date: Tuesday, March 2, 1999, 3:05PM\n\n"));
    // The buffer keeps CRLF; with no recipients the To line reads "To: ", and nothing follows the
    // header.
    EXPECT_EQ(desk->MapiMess->MsgNoteText(), QString(header()).replace("Plans", "Empty").replace("To: Bob;Di", "To: "));
    // Compose: no header, no body, empty boxes.
    NewMsg *fresh = compose(MapiMessages::Compose);
    EXPECT_EQ(fresh->windowTitle(), "");
    EXPECT_EQ(fresh->txtTo->text(), "");
    EXPECT_EQ(fresh->txtNoteText->toPlainText(), "");
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(ReplyTest, AReplyToASenderOutsideTheAddressBookSends)
{
    addPlans();
    logon();
    NewMsg *c = compose(MapiMessages::Reply);
    ASSERT_NE(c, nullptr);
    // Typed at the start of the body, in front of the quote, so the sent text begins with it; the
    // sender's address comes from the answered message, though "Ann Lee" is not in the address
    // book.
    QTest::keyClicks(c->txtNoteText, "Agreed. ");
    c->Send->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(mailbox->sent().size(), 1);
    const auto sent = mailbox->sent().at(0);
    ASSERT_EQ(sent.recipients.size(), 1);
    EXPECT_EQ(sent.recipients.at(0).address, "ann@example.org");
    EXPECT_EQ(sent.subject, "RE: Plans");
    EXPECT_TRUE(sent.text.startsWith("Agreed. -------------------------\r\nFrom: Ann Lee\r\n")) << sent.text.toStdString();
}

TEST_F(ReplyTest, ForwardSendsTheForwardedAttachments)
{
    // The last argument gives the message two attachments, which Forward copies onto the composer.
    addMessage(QStringLiteral("Files"), QStringLiteral("See these"), {}, 2);
    logon();
    NewMsg *c = compose(MapiMessages::Forward);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->attachments().size(), 2);
    c->txtTo->setText("carl@example.org");
    // Another message composed meanwhile does not take the forwarded files along.
    NewMsg *other = compose(MapiMessages::Compose);
    other->txtTo->setText("dora@example.org");
    other->Send->click();
    c->Send->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    ASSERT_EQ(mailbox->sent().size(), 2);
    EXPECT_TRUE(mailbox->sent().at(0).attachments.isEmpty());
    const auto fwd = mailbox->sent().at(1);
    ASSERT_EQ(fwd.attachments.size(), 2);
    EXPECT_EQ(fwd.attachments.at(0).name, "fwd0.txt");
    EXPECT_EQ(fwd.attachments.at(1).content, "forwarded 1");
    EXPECT_TRUE(fwd.text.startsWith("-------------------------\r\n")) << fwd.text.toStdString();
}

TEST_F(ReplyTest, ActivatingAViewerThenReplyAnswersThatViewersMessage)
{
    addPlans();
    addMessage(QStringLiteral("Other"), QStringLiteral("x"));
    logon();
    list->MList->setCurrentRow(0);
    list->MList_DBLClick();
    auto *plans = qobject_cast<MsgView *>(desk->mdiArea->currentSubWindow());
    ASSERT_NE(plans, nullptr);
    list->MList->setCurrentRow(1);
    list->MList_DBLClick();
    desk->mdiArea->setActiveSubWindow(plans);
    // Two viewers are open; activating the first makes Reply answer its message, not the list's
    // current row 1.
    NewMsg *c = compose(MapiMessages::Reply);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->txtsubject->text(), "RE: Plans");
}

TEST_F(ReplyTest, TheSendDialogGetsTheBufferAndTheAnsweredMessageStaysCurrent)
{
    addMessage(QStringLiteral("First"), QStringLiteral("x"));
    addPlans();
    logon();
    list->MList->setCurrentRow(1);
    list->MList_Click();
    ASSERT_EQ(desk->MapiMess->MsgIndex(), 1);
    // At -1 the Reply button goes through the modal "messagingSend" dialog instead of a composer,
    // which is why no composer stays open; whenModal reads the dialog's fields and clicks Send.
    Module1::SendWithDialogs = -1;
    QString to, subject, body;
    whenModal("messagingSend", [&](QWidget *w) {
        to = w->findChild<QLineEdit *>("toEdit")->text();
        subject = w->findChild<QLineEdit *>("subjectEdit")->text();
        body = w->findChild<QPlainTextEdit *>("bodyEdit")->toPlainText();
        w->findChild<QPushButton *>("sendButton")->click();
    });
    desk->SendCtl(MapiMessages::Reply)->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(composers().isEmpty());
    EXPECT_EQ(to, "Ann Lee");
    EXPECT_EQ(subject, "RE: Plans");
    EXPECT_TRUE(body.startsWith("-------------------------")) << body.toStdString();
    ASSERT_EQ(mailbox->sent().size(), 1);
    EXPECT_EQ(mailbox->sent().at(0).recipients.at(0).address, "ann@example.org");
    // The answered message is current again: a second Reply answers it once more.
    EXPECT_EQ(desk->MapiMess->MsgIndex(), 1);
    // This time the dialog is cancelled: nothing more is sent, no box appears and the index still
    // points to the answered message.
    whenModal("messagingSend", [&](QWidget *w) {
        subject = w->findChild<QLineEdit *>("subjectEdit")->text();
        w->findChild<QPushButton *>("cancelButton")->click();
    });
    desk->SendCtl(MapiMessages::Reply)->click();
    EXPECT_EQ(subject, "RE: Plans");
    EXPECT_EQ(desk->MapiMess->MsgIndex(), 1);
    EXPECT_EQ(mailbox->sent().size(), 1);
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace
