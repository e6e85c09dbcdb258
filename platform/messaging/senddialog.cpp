/*
 * Builds the send dialog's widgets from a compose buffer and turns their text back into a buffer.
 * buffer() is the one path from the fields to data: it re-reads To and Cc through recipientsFrom,
 * which keeps addresses already resolved, and carries Bcc recipients over unchanged, as no box
 * shows them. Check Names resolves the recipients that have no address and stores them in
 * m_buffer, so later reads keep those addresses. Send passes buffer() to the sender and accepts
 * only when the sender returns without throwing.
 */
#include "platform/messaging/senddialog.h"

#include "platform/error.h"
#include "platform/forms.h"
#include "platform/messaging/dialogparts.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace messaging {

namespace {
// Joins the shown names of one recipient type with "; ", the separator the To and Cc boxes use; no
// match gives an empty string.
QString joinNames(const QList<Recipient> &list, RecipientType type)
{
    QStringList names;
    for (const Recipient &r : list)
        if (r.type == type)
            names << shownName(r);
    return names.join(QStringLiteral("; "));
}

} // namespace

SendDialog::SendDialog(ComposeBuffer buffer, Sender send, Resolver resolve, QWidget *parent)
    : QDialog(parent), m_buffer(std::move(buffer)), m_send(std::move(send)), m_resolve(std::move(resolve))
{
    setObjectName(QStringLiteral("messagingSend"));
    setWindowTitle(m_buffer.subject.isEmpty() ? QStringLiteral("New Message") : m_buffer.subject);
    auto line = [this](const char *name, const QString &text) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_to = line("toEdit", joinNames(m_buffer.recipients, RecipientType::To));
    m_cc = line("ccEdit", joinNames(m_buffer.recipients, RecipientType::Cc));
    m_subject = line("subjectEdit", m_buffer.subject);
    m_body = new QPlainTextEdit(this);
    m_body->setObjectName(QStringLiteral("bodyEdit"));
    m_body->setPlainText(m_buffer.noteText);
    m_attachments = new QListWidget(this);
    m_attachments->setObjectName(QStringLiteral("attachmentList"));
    m_attachments->setMaximumHeight(80);
    for (const ComposeAttachment &a : std::as_const(m_buffer.attachments))
        m_attachments->addItem(a.name.isEmpty() ? QFileInfo(a.path).fileName() : a.name);
    // With no attachments the list is hidden and, below, gets no label.
    m_attachments->setVisible(!m_buffer.attachments.isEmpty());

    auto *form = new QFormLayout;
    auto label = [this](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    form->addRow(label(QStringLiteral("&To:"), m_to), m_to);
    form->addRow(label(QStringLiteral("&Cc:"), m_cc), m_cc);
    form->addRow(label(QStringLiteral("Su&bject:"), m_subject), m_subject);
    auto *checkNamesButton = namedButton(QStringLiteral("Check &Names"), "checkNamesButton", this);
    auto *sendButton = namedButton(QStringLiteral("&Send"), "sendButton", this);
    auto *cancelButton = namedButton(QStringLiteral("Cancel"), "cancelButton", this);
    // Enter in a text box must not send the mail: no button takes Enter by default.
    for (QPushButton *b : {checkNamesButton, sendButton, cancelButton})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(checkNamesButton);
    buttons->addStretch();
    buttons->addWidget(sendButton);
    buttons->addWidget(cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_body, 1);
    if (!m_buffer.attachments.isEmpty())
        layout->addWidget(label(QStringLiteral("&Attachments:"), m_attachments));
    layout->addWidget(m_attachments);
    layout->addLayout(buttons);
    resize(520, 420);

    connect(checkNamesButton, &QPushButton::clicked, this, [this] { checkNames(); });
    connect(sendButton, &QPushButton::clicked, this, &SendDialog::send);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

QList<Recipient> SendDialog::recipientsFrom(QLineEdit *box, RecipientType type) const
{
    QList<Recipient> out;
    for (const QString &name : splitRecipientText(box->text())) {
        // Each typed name starts unresolved, with an empty address.
        Recipient r{type, name, QString()};
        // A name the buffer already knew keeps its resolved address.
        for (const Recipient &known : m_buffer.recipients)
            if (known.type == type && !known.address.isEmpty() && shownName(known) == name)
                r = known;
        // When several known recipients match a name, the last match is the one kept.
        out.append(r);
    }
    return out;
}

ComposeBuffer SendDialog::buffer() const
{
    // Starting from m_buffer lets the attachments and every other field the dialog does not edit
    // pass through unchanged.
    ComposeBuffer b = m_buffer;
    b.subject = m_subject->text();
    b.noteText = m_body->toPlainText();
    // To recipients come first, then Cc, then the Bcc recipients of the stored buffer.
    b.recipients = recipientsFrom(m_to, RecipientType::To) + recipientsFrom(m_cc, RecipientType::Cc);
    for (const Recipient &r : m_buffer.recipients)
        if (r.type == RecipientType::Bcc)
            b.recipients.append(r);
    return b;
}

bool SendDialog::checkNames()
{
    try {
        // Works on a copy: m_buffer and the boxes change only after every resolve has returned, so
        // a throw leaves both as they were.
        ComposeBuffer b = buffer();
        for (Recipient &r : b.recipients)
            if (r.address.isEmpty())
                r = m_resolve(r);
        m_buffer.recipients = b.recipients;
        // The boxes are rewritten with the names the resolver gave back, which may differ from
        // what was typed.
        m_to->setText(joinNames(b.recipients, RecipientType::To));
        m_cc->setText(joinNames(b.recipients, RecipientType::Cc));
        return true;
    } catch (const platform::Error &e) {
        forms::MsgBox(e.Description());
        return false;
    } catch (const std::exception &e) {
        forms::MsgBox(failureText(e));
        return false;
    }
}

void SendDialog::send()
{
    try {
        // m_buffer is replaced only after m_send returns, so a failed send keeps the buffer the
        // dialog had before.
        const ComposeBuffer b = buffer();
        m_send(b);
        m_buffer = b;
        accept();
    } catch (const platform::Error &e) {
        // A cancel by the user shows nothing; the dialog stays open either way.
        if (e.Number() != errc::UserCancel)
            forms::MsgBox(QStringLiteral("The message was not sent: ") + e.Description());
    } catch (const std::exception &e) {
        // Out of memory or a library's own error: the dialog stays, with what was typed.
        forms::MsgBox(QStringLiteral("The message was not sent: ") + failureText(e));
    }
}

} // namespace messaging
