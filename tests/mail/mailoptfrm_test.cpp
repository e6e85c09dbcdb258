// The options dialog: its page and size by OptionsPage, OK writing both pages,
// Cancel and Esc writing nothing.
#include "mailfixture.h"

#include "mail/mailoptfrm.h"
#include "platform/messaging.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Clicks a check box on its box, at the left.
void tick(QCheckBox *box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

// Shows the dialog modally the way its openers do; `act` runs inside the modal loop.
void showOptions(int page, const std::function<void(MailOptFrm *)> &act)
{
    // The dialog picks its page from OptionsPage at load, so the value is set before the dialog is
    // shown.
    Module1::OptionsPage = page;
    // Showing modally blocks in a nested loop, so act is queued to run inside it. If act leaves
    // the dialog loaded, it is unloaded so that show returns and the next case can run.
    QTimer::singleShot(0, [act] {
        auto *dialog = forms::runtime().loaded<MailOptFrm>();
        ASSERT_NE(dialog, nullptr);
        act(dialog);
        if (forms::runtime().loaded<MailOptFrm>()) // a test that forgot to close it
            forms::runtime().unload(dialog);
    });
    forms::runtime().show(forms::runtime().get<MailOptFrm>(), forms::ShowStyle::Modal);
}

} // namespace

using MailOptFrmTest = MailFixture;

TEST_F(MailOptFrmTest, PageAndSizeFollowOptionsPage)
{
    openDesk();
    // Page 1 shows the general frame and 2 the message frame. Any other value, such as 0 or 7,
    // shows neither, takes the larger size, and moves OK and Cancel with it.
    const struct {
        int page;
        bool general;
        bool message;
        QSize size;
        int buttonsTop;
    } cases[] = {
        {1, true, false, forms::twipsSize(3795, 3525), forms::twips(2655)},
        {2, false, true, forms::twipsSize(3855, 1545), forms::twips(675)},
        {0, false, false, forms::twipsSize(7500, 3195), forms::twips(2640)},
        {7, false, false, forms::twipsSize(7500, 3195), forms::twips(2640)},
    };
    for (const auto &c : cases) {
        showOptions(c.page, [&](MailOptFrm *d) {
            EXPECT_TRUE(d->isModal());
            EXPECT_EQ(d->GeneralOption->isVisible(), c.general) << c.page;
            EXPECT_EQ(d->MessageOption->isVisible(), c.message) << c.page;
            EXPECT_EQ(d->size(), c.size) << c.page;
            EXPECT_EQ(d->OkBt->y(), c.buttonsTop) << c.page;
            EXPECT_EQ(d->CancelBt->y(), c.buttonsTop) << c.page;
            if (c.general || c.message) {
                // The visible page sits at the dialog's origin.
                EXPECT_EQ((c.general ? d->GeneralOption : d->MessageOption)->pos(), QPoint(0, 0));
            }
            QTest::mouseClick(d->CancelBt, Qt::LeftButton);
        });
    }
}

TEST_F(MailOptFrmTest, LoadShowsTheSessionAndModuleValues)
{
    Maildesk *desk = openDesk();
    desk->MapiSess->setUserName(QStringLiteral("ann"));
    desk->MapiSess->setPassword(QStringLiteral("s3cret"));
    desk->MapiSess->setDownloadMail(false);
    desk->MapiSess->setLogonUI(true);
    desk->MapiSess->setNewSession(false);
    // Load shows any non-zero module value, including -1, as checked, and 0 as unchecked.
    for (int value : {-1, 1, 0}) {
        Module1::SendWithDialogs = value;
        Module1::ReturnReceipt = value;
        showOptions(1, [&](MailOptFrm *d) {
            EXPECT_EQ(d->SendMapiDLG->isChecked(), value != 0) << value;
            EXPECT_EQ(d->retRecip->isChecked(), value != 0) << value;
            EXPECT_EQ(d->UserName->text(), "ann");
            EXPECT_EQ(d->MailPassWord->text(), "s3cret");
            // The password field echoes masked characters.
            EXPECT_EQ(d->MailPassWord->echoMode(), QLineEdit::Password);
            EXPECT_FALSE(d->DownLoad->isChecked());
            EXPECT_TRUE(d->LogonUI->isChecked());
            EXPECT_FALSE(d->NewSess->isChecked());
            QTest::mouseClick(d->CancelBt, Qt::LeftButton);
        });
    }
}

TEST_F(MailOptFrmTest, OkWritesBothPagesWhileCancelAndEscWriteNothing)
{
    Maildesk *desk = openDesk();
    desk->MapiSess->setUserName(QStringLiteral("ann"));
    desk->MapiSess->setDownloadMail(true);
    // -1 reads as checked and 0 as unchecked, so the effect of each write back is visible below.
    Module1::SendWithDialogs = -1;
    Module1::ReturnReceipt = 0;

    // Edits thrown away by Cancel, then by Esc.
    for (bool byEsc : {false, true}) {
        showOptions(1, [&](MailOptFrm *d) {
            d->UserName->setText(QStringLiteral("bob"));
            tick(d->SendMapiDLG);
            if (byEsc)
                QTest::keyClick(d->UserName, Qt::Key_Escape);
            else
                QTest::mouseClick(d->CancelBt, Qt::LeftButton);
            EXPECT_EQ(forms::runtime().loaded<MailOptFrm>(), nullptr);
        });
        EXPECT_EQ(desk->MapiSess->UserName(), "ann");
        EXPECT_EQ(Module1::SendWithDialogs, -1);
    }

    // The general page typed into, OK pressed with Enter.
    showOptions(1, [&](MailOptFrm *d) {
        d->UserName->clear();
        QTest::keyClicks(d->UserName, QStringLiteral("bob"));
        QTest::keyClicks(d->MailPassWord, QStringLiteral("pw"));
        tick(d->SendMapiDLG); // unchecks
        tick(d->DownLoad);    // unchecks
        tick(d->NewSess);     // checks
        // Return in the name field acts as OK and writes the general page.
        QTest::keyClick(d->UserName, Qt::Key_Return);
    });
    EXPECT_EQ(desk->MapiSess->UserName(), "bob");
    EXPECT_EQ(desk->MapiSess->Password(), "pw");
    EXPECT_FALSE(desk->MapiSess->DownloadMail());
    EXPECT_TRUE(desk->MapiSess->NewSession());
    // An unchecked box writes 0, so -1 becomes 0 after one round trip; the receipt stays at the 0
    // it was loaded with.
    EXPECT_EQ(Module1::SendWithDialogs, 0);
    EXPECT_EQ(Module1::ReturnReceipt, 0);

    // The message page: only the receipt changes; the general values go back unchanged.
    showOptions(2, [&](MailOptFrm *d) {
        tick(d->retRecip);
        QTest::mouseClick(d->OkBt, Qt::LeftButton);
    });
    // A checked box writes 1. OK writes both pages, so the general values read at load go back
    // unchanged.
    EXPECT_EQ(Module1::ReturnReceipt, 1);
    EXPECT_EQ(Module1::SendWithDialogs, 0);
    EXPECT_EQ(desk->MapiSess->UserName(), "bob");
    EXPECT_EQ(desk->MapiSess->Password(), "pw");
    EXPECT_FALSE(desk->MapiSess->DownloadMail());
    EXPECT_TRUE(desk->MapiSess->NewSession());
}
