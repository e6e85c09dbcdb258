#pragma once
// The service's send dialog on the compose buffer: To, Cc, subject, body, the
// attachments in a list of their own, Check Names, Send and Cancel. A failed send is
// shown here and the dialog stays open with everything in it.

#include "platform/messaging/compose.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace messaging {

class SendDialog : public QDialog
{
    Q_OBJECT
public:
    // Both throw platform::Error; the dialog catches and shows it.
    using Sender = std::function<void(const ComposeBuffer &)>;
    using Resolver = std::function<Recipient(const Recipient &)>;

    SendDialog(ComposeBuffer buffer, Sender send, Resolver resolve, QWidget *parent = nullptr);

    // The compose buffer as the dialog's fields hold it now.
    ComposeBuffer buffer() const;

private:
    QList<Recipient> recipientsFrom(QLineEdit *box, RecipientType type) const;
    bool checkNames();
    void send();

    ComposeBuffer m_buffer;
    Sender m_send;
    Resolver m_resolve;
    QLineEdit *m_to;
    QLineEdit *m_cc;
    QLineEdit *m_subject;
    QPlainTextEdit *m_body;
    QListWidget *m_attachments;
};

} // namespace messaging
