// The service's own dialogs driven through their widgets: send, address book, logon.
#include "helpers.h"

#include "platform/forms.h"
#include "platform/messaging/addressbook.h"
#include "platform/messaging/profiles.h"
#include "platform/messaging/logondialog.h"
#include "platform/messaging/senddialog.h"

#include "support/fakecommondialog.h"

#include <QFile>
#include <QLabel>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

using fakes::Op;
using platform::MapiMessages;
using msgtest::errorNumberOf;
using msgtest::whenVisible;
namespace errc = messaging::errc;

namespace {

// Looks up a descendant widget by object name. A missing widget is recorded as a non-fatal failure
// that carries the name, so the report says which widget was absent; the result of findChild is
// returned either way.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Clicks with the left mouse button through QTest, so the button's clicked signal fires as it
// would for a user, not by calling a slot directly.
void click(QWidget *w, const char *button) { QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton); }

// The fixture adds gtest's per-test setup to SignedOn's mailbox, session and message control.
// SetUp installs the message-box presenter first and signs on before the address book is filled
// and the compose buffer is built.
class Dialogs : public ::testing::Test, public msgtest::SignedOn
{
protected:
    void SetUp() override
    {
        // Message boxes go into boxes instead of on screen, so tests can count and read every
        // message the dialogs would have shown.
        forms::setMessageBoxPresenter([this](const QString &text) { boxes << text; });
        signOn();
        // Two entries that share a prefix: "dana" and "dan b" each pick one of them, while "Da"
        // matches both and is refused as ambiguous in CheckNamesResolvesAndAmbiguousNamesFail.
        ASSERT_TRUE(messaging::AddressBook(*messaging::ProfileStore().find(QString()))
                        .add({"Dana Scully", "dana@example.org"}));
        ASSERT_TRUE(messaging::AddressBook(*messaging::ProfileStore().find(QString()))
                        .add({"Dan Brown", "dan@example.org"}));
        // Each index setter chooses which recipient or attachment the setters after it write to.
        // The buffer gets one To recipient known only by the display name "Dana" and one
        // attachment.
        messages.setAction(MapiMessages::Compose);
        messages.setMsgSubject("Hello");
        messages.setMsgNoteText("*Body");
        messages.setRecipIndex(0);
        messages.setRecipDisplayName("Dana");
        messages.setAttachmentIndex(0);
        messages.setAttachmentName("data.bin");
        // The running test binary serves as the attachment because its path surely exists.
        messages.setAttachmentPathName(QCoreApplication::applicationFilePath());
        messages.setAttachmentPosition(0);
    }
    // The presenter's lambda captures this, so it is cleared before the fixture is destroyed; a
    // later test without its own presenter would otherwise append to a dead list.
    void TearDown() override { forms::setMessageBoxPresenter({}); }

    QStringList boxes;
};

// whenVisible is armed before setAction because setAction does not return until the dialog closes;
// the timer fires inside the dialog's modal loop and the action ends it with Send.
TEST_F(Dialogs, SendDialogShowsTheBufferAndSendsTheTextAsLeft)
{
    whenVisible("messagingSend", [](QWidget *w) {
        EXPECT_EQ(child<QLineEdit>(w, "toEdit")->text(), "Dana");
        EXPECT_EQ(child<QLineEdit>(w, "subjectEdit")->text(), "Hello");
        EXPECT_EQ(child<QListWidget>(w, "attachmentList")->count(), 1);
        EXPECT_EQ(child<QListWidget>(w, "attachmentList")->item(0)->text(), "data.bin");
        QTest::keyClicks(child<QLineEdit>(w, "ccEdit"), "bob@example.org");
        // keyClicks inserts at the cursor. Moving it to the end makes " more" follow "*Body",
        // which the later assertion expects.
        child<QPlainTextEdit>(w, "bodyEdit")->moveCursor(QTextCursor::End);
        QTest::keyClicks(child<QPlainTextEdit>(w, "bodyEdit"), " more");
        click(w, "sendButton");
    });
    messages.setAction(MapiMessages::SendDialog);
    ASSERT_EQ(box.sent().size(), 1);
    const auto sent = box.sent().first();
    EXPECT_EQ(sent.text, "*Body more") << "the dialog sends the text as the user leaves it";
    ASSERT_EQ(sent.recipients.size(), 2);
    EXPECT_EQ(sent.recipients[0].address, "dana@example.org");
    EXPECT_EQ(sent.recipients[1].address, "bob@example.org");
    EXPECT_EQ(sent.attachments.size(), 1);
    // A successful send shows no message box at all.
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(Dialogs, SendFailureStaysOpenWithEverythingAndCancelIs32001)
{
    // Only the next Send fails, so the first click on Send reaches the failure path.
    box.failNext(Op::Send, errc::NetworkFailure, "The server went away.");
    whenVisible("messagingSend", [this](QWidget *w) {
        QTest::keyClicks(child<QLineEdit>(w, "subjectEdit"), " again");
        // Return in the subject field must not trigger the send button. The Send call count still
        // being zero proves it.
        QTest::keyClick(child<QLineEdit>(w, "subjectEdit"), Qt::Key_Return); // never sends by itself
        EXPECT_EQ(box.calls(Op::Send), 0);
        click(w, "sendButton");
        // Still open, with the user's edits, and the failure was shown.
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(child<QLineEdit>(w, "subjectEdit")->text(), "Hello again");
        EXPECT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.value(0).contains("The server went away."));
        // An unknown name is reported the same way and keeps what was typed.
        child<QLineEdit>(w, "toEdit")->setText("Nobody Known");
        click(w, "checkNamesButton");
        EXPECT_EQ(child<QLineEdit>(w, "toEdit")->text(), "Nobody Known");
        EXPECT_EQ(boxes.size(), 2);
        click(w, "cancelButton");
    });
    // Cancel surfaces as a platform::Error from setAction, and errorNumberOf turns it into its
    // number. The subject typed in the dialog never reaches the compose buffer.
    EXPECT_EQ(errorNumberOf([&] { messages.setAction(MapiMessages::SendDialog); }), errc::UserCancel);
    EXPECT_TRUE(box.sent().isEmpty());
    EXPECT_EQ(messages.MsgSubject(), "Hello") << "a cancelled dialog leaves the compose buffer";
}

TEST_F(Dialogs, CheckNamesResolvesAndAmbiguousNamesFail)
{
    whenVisible("messagingSend", [this](QWidget *w) {
        // Names are separated by semicolons and each part is matched on its own. A successful
        // check replaces each part with the entry's full display name.
        child<QLineEdit>(w, "toEdit")->setText("dana; dan b");
        click(w, "checkNamesButton");
        EXPECT_EQ(child<QLineEdit>(w, "toEdit")->text(), "Dana Scully; Dan Brown");
        // "Da" matches both entries, so resolution fails with a single box that mentions
        // "several".
        child<QLineEdit>(w, "ccEdit")->setText("Da");
        click(w, "checkNamesButton");
        EXPECT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.value(0).contains("several"));
        click(w, "cancelButton");
    });
    EXPECT_EQ(errorNumberOf([&] { messages.setAction(MapiMessages::SendDialog); }), errc::UserCancel);
}

TEST_F(Dialogs, AddressBookPicksToAndCcAndAddsEntries)
{
    whenVisible("messagingAddressBook", [](QWidget *w) {
        // The To list is filled from the compose buffer's one recipient before the user does
        // anything.
        EXPECT_EQ(child<QListWidget>(w, "toList")->count(), 1) << "starts from the current recipients";
        QTest::keyClicks(child<QLineEdit>(w, "newNameEdit"), "Zed Zulu");
        QTest::keyClicks(child<QLineEdit>(w, "newAddressEdit"), "zed@example.org");
        click(w, "addEntryButton");
        auto *entries = child<QListWidget>(w, "entryList");
        // Entries are listed as "Name <address>", and the exact match depends on that format.
        const auto zed = entries->findItems("Zed Zulu <zed@example.org>", Qt::MatchExactly);
        ASSERT_EQ(zed.size(), 1);
        entries->setCurrentItem(zed.first());
        click(w, "ccButton");
        entries->setCurrentItem(entries->findItems("Dan Brown <dan@example.org>", Qt::MatchExactly).value(0));
        click(w, "toButton");
        click(w, "okButton");
    });
    messages.setAction(MapiMessages::AddressBook);
    // The existing "Dana" stays first and has no address, because this dialog does not resolve
    // names. Dan Brown, added with To, and Zed Zulu, added with Cc, follow. The printed types are
    // 1 for To-list entries and 2 for the Cc entry.
    ASSERT_EQ(messages.RecipCount(), 3);
    QStringList got;
    for (int i = 0; i < 3; ++i) {
        messages.setRecipIndex(i);
        // The two-string arg fills %2 and %3 together. An empty address leaves a trailing space,
        // as in "1 Dana ".
        got << QStringLiteral("%1 %2 %3").arg(messages.RecipType()).arg(messages.RecipDisplayName(), messages.RecipAddress());
    }
    EXPECT_EQ(got, QStringList({"1 Dana ", "1 Dan Brown dan@example.org", "2 Zed Zulu zed@example.org"}));

    // A bad entry is refused with a message; Cancel is 32001 and changes nothing.
    whenVisible("messagingAddressBook", [this](QWidget *w) {
        // An address that does not parse is refused with one box. Cancel then throws UserCancel
        // and the three recipients set above stay.
        QTest::keyClicks(child<QLineEdit>(w, "newNameEdit"), "Bad");
        QTest::keyClicks(child<QLineEdit>(w, "newAddressEdit"), "not an address");
        click(w, "addEntryButton");
        EXPECT_EQ(boxes.size(), 1);
        click(w, "cancelButton");
    });
    EXPECT_EQ(errorNumberOf([&] { messages.setAction(MapiMessages::AddressBook); }), errc::UserCancel);
    EXPECT_EQ(messages.RecipCount(), 3);
}

TEST_F(Dialogs, AddressBookAlwaysEditsTheComposeBuffer)
{
    // One empty message in the fake mailbox lets Fetch find something, so MsgIndex 0 points at a
    // fetched message rather than the compose buffer.
    box.add({});
    messages.setAction(MapiMessages::Fetch);
    messages.setMsgIndex(0);
    whenVisible("messagingAddressBook", [](QWidget *w) { click(w, "okButton"); });
    messages.setAction(MapiMessages::AddressBook);
    // The address book leaves the selected message index alone. Moving to index -1 then shows its
    // single recipient, "Dana", still in the compose buffer.
    EXPECT_EQ(messages.MsgIndex(), 0);
    messages.setMsgIndex(-1);
    EXPECT_EQ(messages.RecipCount(), 1);
}

// An exception that is not the suite's own (here: out of memory while the message is
// read and built) is shown like any failure and the dialog stays open.
TEST(SendDialogHandlers, StandardExceptionsAreShownAndTheDialogStays)
{
    // The dialog is built directly, without the signed-on fixture. The send callback counts its
    // calls and throws std::bad_alloc, and the resolver throws std::runtime_error.
    QStringList boxes;
    forms::setMessageBoxPresenter([&](const QString &text) { boxes << text; });
    messaging::ComposeBuffer buffer;
    buffer.subject = QStringLiteral("big");
    buffer.recipients = {messaging::Recipient{messaging::RecipientType::To, "Ann", "ann@example.org"}};
    int tries = 0;
    messaging::SendDialog dialog(
        buffer, [&](const messaging::ComposeBuffer &) { ++tries; throw std::bad_alloc(); },
        [](const messaging::Recipient &) -> messaging::Recipient { throw std::runtime_error("resolver broke"); });
    dialog.show();
    click(&dialog, "sendButton");
    // One click makes one attempt, with no retry after the exception.
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes.size(), 1);
    // bad_alloc is shown as a fixed memory message after the "The message was not sent: " prefix.
    EXPECT_EQ(boxes[0], "The message was not sent: There is not enough memory for this operation.");
    child<QLineEdit>(&dialog, "toEdit")->setText("Somebody");
    click(&dialog, "checkNamesButton");
    ASSERT_EQ(boxes.size(), 2);
    // For the resolver the exception's what() text is shown unchanged, and the subject field keeps
    // its value.
    EXPECT_EQ(boxes[1], "resolver broke");
    EXPECT_EQ(child<QLineEdit>(&dialog, "subjectEdit")->text(), "big");
    // The lambda captures the local boxes by reference, so the presenter is cleared before that
    // list goes out of scope.
    forms::setMessageBoxPresenter({});
}

TEST(LogonDialog, AddsAProfileAndSignsOnWithIt)
{
    fakes::FakeMailbox box;
    QStringList boxes;
    forms::setMessageBoxPresenter([&](const QString &text) { boxes << text; });
    platform::MapiSession session;
    // A user name that matches no saved profile, so SignOn has to show the logon dialog.
    session.setUserName("Not there yet");
    whenVisible("messagingLogon", [&](QWidget *logon) {
        // The profile dialog opens modally from newProfileButton, so its handler is armed inside
        // the logon handler before that click, and it fires in the nested modal loop.
        whenVisible("messagingProfile", [&](QWidget *p) {
            click(p, "okButton"); // empty: refused, stays open
            EXPECT_EQ(boxes.size(), 1);
            QTest::keyClicks(child<QLineEdit>(p, "nameEdit"), "Mail Host");
            // Index 1 of the security box is saved as StartTls, with port 143, as the checks after
            // SignOn show.
            child<QComboBox>(p, "kindBox")->setCurrentIndex(1);
            QTest::keyClicks(child<QLineEdit>(p, "addressEdit"), "me@example.org");
            QTest::keyClicks(child<QLineEdit>(p, "userEdit"), "me");
            QTest::keyClicks(child<QLineEdit>(p, "imapHostEdit"), "127.0.0.1");
            child<QComboBox>(p, "imapSecurityBox")->setCurrentIndex(1);
            click(p, "okButton");
        });
        click(logon, "newProfileButton");
        // After the profile dialog is accepted, the new profile becomes the logon dialog's current
        // choice and its password field is enabled.
        EXPECT_EQ(child<QComboBox>(logon, "profileBox")->currentText(), "Mail Host");
        EXPECT_TRUE(child<QLineEdit>(logon, "passwordEdit")->isEnabled());
        QTest::keyClicks(child<QLineEdit>(logon, "passwordEdit"), "secret");
        click(logon, "okButton");
    });
    session.setAction(platform::MapiSession::SignOn);
    EXPECT_NE(session.SessionID(), 0);
    // Finding "mail host" for "Mail Host" shows that profile lookup ignores case.
    const auto saved = messaging::ProfileStore().find("mail host");
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->imap.security, messaging::Security::StartTls);
    EXPECT_EQ(saved->imap.port, 143) << "the port follows STARTTLS";
    QFile ini(messaging::ProfileStore::settingsPath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The settings file is read raw to prove the typed password is not in it.
    EXPECT_FALSE(ini.readAll().contains("secret")) << "passwords are never written";
    forms::setMessageBoxPresenter({});
}

// A new user's first logon: the dialog with its profile list and "New Profile..." is in
// view on a fresh setup, and says how to add an account.
TEST(LogonDialog, FreshSetupsFirstLogonShowsTheDialog)
{
    fakes::FakeMailbox box;
    // Removing the settings file gives the state of a first run, and the dialog then offers a
    // "Default" profile.
    QFile::remove(messaging::ProfileStore::settingsPath()); // never run before
    platform::MapiSession session;
    bool shown = false;
    whenVisible("messagingLogon", [&](QWidget *logon) {
        shown = true;
        EXPECT_TRUE(child<QLabel>(logon, "hintLabel")->text().contains("New Profile..."));
        EXPECT_TRUE(child<QPushButton>(logon, "newProfileButton")->isVisible());
        EXPECT_EQ(child<QComboBox>(logon, "profileBox")->currentText(), "Default");
        click(logon, "okButton");
    });
    session.setAction(platform::MapiSession::SignOn);
    EXPECT_TRUE(shown);
    EXPECT_NE(session.SessionID(), 0);

    // Once set up, a logon with a known profile goes straight on.
    platform::MapiSession again;
    // No whenVisible is armed here, so this sign-on passes only if no logon dialog appears now
    // that a profile is saved.
    again.setAction(platform::MapiSession::SignOn);
    EXPECT_NE(again.SessionID(), 0);
}

// The profile dialog: labels that say what they mean, the port that follows the security
// choice until the user types one, and a browse button for the CA file.
TEST(LogonDialog, ProfileDialogFieldsPortsAndCaFile)
{
    fakes::FakeMailbox box;
    // The fake replaces the file dialog. pickFile sets the path the next browse returns, and
    // shown() records each dialog request.
    auto files = fakes::FakeCommonDialog::install();
    files->pickFile("/etc/ssl/private-ca.pem");
    messaging::ProfileDialog dialog(messaging::Profile{});
    dialog.show();
    // Finds the label whose buddy is the named field, so a label is matched by the field it
    // serves, not by its position.
    auto labelFor = [&](const char *field) -> QString {
        for (QLabel *l : dialog.findChildren<QLabel *>())
            if (l->buddy() && l->buddy()->objectName() == QLatin1String(field))
                return l->text();
        return QString();
    };
    EXPECT_EQ(labelFor("userEdit"), "&Login name:");
    EXPECT_EQ(labelFor("smtpHostEdit"), "&SMTP server:") << "a buddy: the ampersand marks the shortcut";
    EXPECT_EQ(labelFor("imapHostEdit"), "&IMAP server:");

    auto *imapPort = child<QSpinBox>(&dialog, "imapPortSpin");
    auto *imapSecurity = child<QComboBox>(&dialog, "imapSecurityBox");
    // Both 993 here and 1993 below are set with setValue. The test expects 993 to give way to the
    // security choice and 1993 to stay.
    imapPort->setValue(993);
    const struct
    {
        const char *security;
        int imap;
        int smtp;
    } ports[] = {{"STARTTLS", 143, 587}, {"None", 143, 25}, {"TLS", 993, 465}};
    auto *smtpPort = child<QSpinBox>(&dialog, "smtpPortSpin");
    auto *smtpSecurity = child<QComboBox>(&dialog, "smtpSecurityBox");
    // STARTTLS comes first so the first step already moves the IMAP port away from 993. Each
    // choice sets both ports to the values in the table.
    for (const auto &p : ports) {
        imapSecurity->setCurrentText(p.security);
        smtpSecurity->setCurrentText(p.security);
        EXPECT_EQ(imapPort->value(), p.imap) << p.security;
        EXPECT_EQ(smtpPort->value(), p.smtp) << p.security;
    }
    // A port the user typed stays.
    imapPort->setValue(1993);
    imapSecurity->setCurrentText("STARTTLS");
    EXPECT_EQ(imapPort->value(), 1993);

    click(&dialog, "caBrowseButton");
    EXPECT_EQ(child<QLineEdit>(&dialog, "caFileEdit")->text(), "/etc/ssl/private-ca.pem");
    ASSERT_EQ(files->shown().size(), 1);
    EXPECT_TRUE(files->shown()[0].filter.contains("*.pem"));
    // After cancel the browse returns nothing, and the path chosen before must be kept.
    files->cancel();
    click(&dialog, "caBrowseButton");
    EXPECT_EQ(child<QLineEdit>(&dialog, "caFileEdit")->text(), "/etc/ssl/private-ca.pem") << "cancel keeps it";
}

// A failed logon keeps the dialog open with the reason in it and the password typed; a
// cancel after it reports that failure.
TEST(LogonDialog, FailedLogonStaysOpenWithTheReason)
{
    fakes::FakeMailbox box;
    messaging::Profile work;
    work.name = "Work";
    work.kind = messaging::Profile::Kind::Imap;
    work.address = "me@example.org";
    work.user = "me";
    work.imap = {"127.0.0.1", 993, messaging::Security::Tls};
    // A saved Work profile makes the logon dialog open on it, so only the password has to be
    // typed.
    ASSERT_TRUE(messaging::ProfileStore().save(work));
    platform::MapiSession session;
    session.setUserName("Work");

    // Only the first Open fails, so the second OK in the same dialog signs on with the password
    // that is still in the field.
    box.failNext(Op::Open, errc::LoginFailure, "The server refused the password.");
    whenVisible("messagingLogon", [&](QWidget *logon) {
        QTest::keyClicks(child<QLineEdit>(logon, "passwordEdit"), "secret");
        click(logon, "okButton");
        EXPECT_TRUE(logon->isVisible());
        // The reason appears in the dialog's own error label with a "Logon failed: " prefix, not
        // in a message box.
        EXPECT_EQ(child<QLabel>(logon, "errorLabel")->text(), "Logon failed: The server refused the password.");
        EXPECT_TRUE(child<QLabel>(logon, "errorLabel")->isVisible());
        EXPECT_EQ(child<QLineEdit>(logon, "passwordEdit")->text(), "secret") << "not to be typed again";
        click(logon, "okButton");
    });
    session.setAction(platform::MapiSession::SignOn);
    EXPECT_NE(session.SessionID(), 0);
    session.setAction(platform::MapiSession::SignOff);

    box.failNext(Op::Open, errc::LoginFailure, "The server refused the password.");
    whenVisible("messagingLogon", [&](QWidget *logon) {
        QTest::keyClicks(child<QLineEdit>(logon, "passwordEdit"), "wrong");
        click(logon, "okButton");
        click(logon, "cancelButton");
    });
    // Cancelling after a failed attempt reports that attempt's LoginFailure, not UserCancel.
    EXPECT_EQ(errorNumberOf([&] { session.setAction(platform::MapiSession::SignOn); }), errc::LoginFailure);
}

} // namespace
