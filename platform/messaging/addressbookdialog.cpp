/*
 * Builds the address book dialog: the book's entries, To and Cc lists seeded from the current
 * recipients, and a row for adding an entry. Each list item keeps the raw name and address in data
 * roles, and recipients() reads those roles back rather than the shown text. Picking copies the
 * selected entries into a target list, skipping addresses already there. Adding writes through
 * AddressBook and then reloads the entry list.
 */
#include "platform/messaging/addressbookdialog.h"

#include "platform/forms.h"
#include "platform/messaging/dialogparts.h"
#include "platform/messaging/compose.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace messaging {

namespace {
// Data roles holding the raw name and address; the shown text is built from them and never parsed
// back.
constexpr int kNameRole = Qt::UserRole;
constexpr int kAddressRole = Qt::UserRole + 1;

// Gives the address alone when the name is empty or equal to it, and the name alone without an
// address. Otherwise it gives "Name <address>": ("Ann", "ann@host") gives "Ann <ann@host>".
QString entryText(const QString &name, const QString &address)
{
    if (address.isEmpty())
        return name;
    if (name.isEmpty() || name == address)
        return address;
    return QStringLiteral("%1 <%2>").arg(name, address);
}

QListWidgetItem *itemFor(const QString &name, const QString &address)
{
    auto *item = new QListWidgetItem(entryText(name, address));
    item->setData(kNameRole, name);
    item->setData(kAddressRole, address);
    return item;
}

} // namespace

AddressBookDialog::AddressBookDialog(AddressBook book, const QList<Recipient> &current, QWidget *parent)
    : QDialog(parent), m_book(std::move(book))
{
    setObjectName(QStringLiteral("messagingAddressBook"));
    setWindowTitle(QStringLiteral("Address Book"));
    m_entryList = new QListWidget(this);
    m_entryList->setObjectName(QStringLiteral("entryList"));
    m_entryList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_toList = new QListWidget(this);
    m_toList->setObjectName(QStringLiteral("toList"));
    m_ccList = new QListWidget(this);
    m_ccList->setObjectName(QStringLiteral("ccList"));
    // Only To and Cc recipients are listed. Recipients of other types never reach a list, so
    // recipients() does not return them.
    for (const Recipient &r : current) {
        if (r.type == RecipientType::Cc)
            m_ccList->addItem(itemFor(r.name, r.address));
        else if (r.type == RecipientType::To)
            m_toList->addItem(itemFor(r.name, r.address));
    }
    auto *toButton = namedButton(QStringLiteral("&To ->"), "toButton", this);
    auto *ccButton = namedButton(QStringLiteral("&Cc ->"), "ccButton", this);
    auto *removeButton = namedButton(QStringLiteral("&Remove"), "removeButton", this);
    m_newName = new QLineEdit(this);
    m_newName->setObjectName(QStringLiteral("newNameEdit"));
    m_newAddress = new QLineEdit(this);
    m_newAddress->setObjectName(QStringLiteral("newAddressEdit"));
    auto *addButton = namedButton(QStringLiteral("&Add Entry"), "addEntryButton", this);
    auto *ok = namedButton(QStringLiteral("OK"), "okButton", this);
    auto *cancel = namedButton(QStringLiteral("Cancel"), "cancelButton", this);

    auto *grid = new QGridLayout;
    auto *entriesLabel = new QLabel(QStringLiteral("&Entries:"), this);
    entriesLabel->setBuddy(m_entryList);
    grid->addWidget(entriesLabel, 0, 0);
    // The entry list spans rows 1 to 4 of column 0, beside the To and Cc buttons, their lists and
    // Remove.
    grid->addWidget(m_entryList, 1, 0, 4, 1);
    grid->addWidget(toButton, 1, 1);
    grid->addWidget(m_toList, 1, 2);
    grid->addWidget(ccButton, 2, 1);
    grid->addWidget(m_ccList, 2, 2);
    grid->addWidget(removeButton, 3, 2);
    auto *addRow = new QHBoxLayout;
    auto *nameLabel = new QLabel(QStringLiteral("&Name:"), this);
    nameLabel->setBuddy(m_newName);
    auto *addressLabel = new QLabel(QStringLiteral("A&ddress:"), this);
    addressLabel->setBuddy(m_newAddress);
    addRow->addWidget(nameLabel);
    addRow->addWidget(m_newName);
    addRow->addWidget(addressLabel);
    addRow->addWidget(m_newAddress);
    addRow->addWidget(addButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(addRow);
    layout->addLayout(okCancelRow(ok, cancel));

    connect(toButton, &QPushButton::clicked, this, [this] { pick(m_toList, RecipientType::To); });
    connect(ccButton, &QPushButton::clicked, this, [this] { pick(m_ccList, RecipientType::Cc); });
    // A double-click goes through the same pick as the To button, using the current selection.
    connect(m_entryList, &QListWidget::itemDoubleClicked, this, [this] { pick(m_toList, RecipientType::To); });
    connect(removeButton, &QPushButton::clicked, this, [this] {
        // Deleting a QListWidgetItem takes it out of its list, so this removes the selected
        // recipients from both lists.
        for (QListWidget *list : {m_toList, m_ccList})
            qDeleteAll(list->selectedItems());
    });
    connect(addButton, &QPushButton::clicked, this, &AddressBookDialog::addEntry);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Entries load last because reloadEntries fills m_entryList, which must exist by then.
    reloadEntries();
}

// Rereads the book on every call, so a just-added entry and the local profiles appear. m_entries
// mirrors the rows shown.
void AddressBookDialog::reloadEntries()
{
    m_entries = m_book.entries();
    m_entryList->clear();
    for (const Mailbox &m : std::as_const(m_entries))
        m_entryList->addItem(itemFor(m.name, m.address));
}

// Duplicates are judged by address, ignoring case, so an entry already in the target is not added
// twice. The same address may still sit in both To and Cc.
void AddressBookDialog::pick(QListWidget *target, RecipientType)
{
    for (QListWidgetItem *item : m_entryList->selectedItems()) {
        const QString address = item->data(kAddressRole).toString();
        bool present = false;
        for (int i = 0; i < target->count(); ++i)
            present = present || target->item(i)->data(kAddressRole).toString().compare(address, Qt::CaseInsensitive) == 0;
        if (!present)
            target->addItem(itemFor(item->data(kNameRole).toString(), address));
    }
}

// On a refused entry the message box shows the error text, and the fields keep their text so it
// can be corrected.
void AddressBookDialog::addEntry()
{
    const Mailbox entry{m_newName->text().trimmed(), m_newAddress->text().trimmed()};
    if (auto st = m_book.add(entry); !st) {
        forms::MsgBox(st.error().text);
        return;
    }
    m_newName->clear();
    m_newAddress->clear();
    reloadEntries();
    // After the reload, the new entry's row becomes current. If several rows hold that exact
    // address, the last one wins.
    for (int i = 0; i < m_entryList->count(); ++i)
        if (m_entryList->item(i)->data(kAddressRole).toString() == entry.address)
            m_entryList->setCurrentRow(i);
}

// To recipients come first, then Cc, each in the order its list shows.
QList<Recipient> AddressBookDialog::recipients() const
{
    QList<Recipient> out;
    auto collect = [&out](QListWidget *list, RecipientType type) {
        for (int i = 0; i < list->count(); ++i)
            out.append(Recipient{type, list->item(i)->data(kNameRole).toString(), list->item(i)->data(kAddressRole).toString()});
    };
    collect(m_toList, RecipientType::To);
    collect(m_ccList, RecipientType::Cc);
    return out;
}

} // namespace messaging
