#pragma once
// The service's address book dialog: the entries with name and address, picking To
// and Cc recipients, adding an entry. The caller turns Cancel into error 32001.

#include "platform/messaging/addressbook.h"

#include <QDialog>

class QLineEdit;
class QListWidget;

namespace messaging {

class AddressBookDialog : public QDialog
{
    Q_OBJECT
public:
    AddressBookDialog(AddressBook book, const QList<Recipient> &current, QWidget *parent = nullptr);
    // The To and Cc recipients as the user left them.
    QList<Recipient> recipients() const;

private:
    void reloadEntries();
    void pick(QListWidget *target, RecipientType type);
    void addEntry();

    AddressBook m_book;
    QList<Mailbox> m_entries;
    QListWidget *m_entryList;
    QListWidget *m_toList;
    QListWidget *m_ccList;
    QLineEdit *m_newName;
    QLineEdit *m_newAddress;
};

} // namespace messaging
