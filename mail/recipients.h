#pragma once
// Shared text and recipient routines of the mail module: recipient text in the To and
// Cc boxes ("a;b;c") to and from the messages control's recipient list.

#include <QList>
#include <QString>

class QWidget;

namespace platform {
class MapiMessages;
}

namespace Module1 {

// Cuts the text before the first `delimiter` off `text` and returns it; `text` keeps
// what follows the delimiter. Without a delimiter, returns the whole text and leaves
// `text` empty.
QString GetToken(QString &text, QChar delimiter);

// The display names of the current message's recipients of `type` (1 To, 2 Cc),
// joined by ";" with no blank. Leaves RecipIndex at the last recipient.
QString GetRecipientList(platform::MapiMessages &messages, int type);

// A name written into a box from a message, with the address it stood for: typing
// the same name back reaches that address even when the address book does not know
// the name.
struct KnownAddress
{
    QString name;
    QString address;
};

// Writes the To and Cc lists of the main window's current message into the window's
// txtTo and txtcc. A name holding ";" or starting with a quote is written in double
// quotes so that reading the box gives it back whole. A composer also learns the
// names' addresses.
void FillRecipientBoxes(QWidget *window);

// Removes every recipient of the current message.
void ClearRecipients(platform::MapiMessages &messages);

// Appends one recipient of `type` per ";"-separated name of `text` (blanks around a
// name removed), resolving each when `resolve` is set. A name found in `known` takes
// that entry's address (and the entry is used up). Throws platform::Error.
void AddRecipients(QString text, platform::MapiMessages &messages, int type, bool resolve,
                   QList<KnownAddress> *known = nullptr);

// Replaces the current message's recipients by those named in the window's txtTo
// (To) and txtcc (Cc). Throws platform::Error.
void BuildRecipients(QWidget *window, bool resolve);

// The next name of a recipient text: GetToken at ";", except that a name enclosed in
// double quotes (a doubled quote inside standing for one) may hold ";". Blanks around
// the name are removed.
QString NextRecipientName(QString &text);
// The name as a box writes it: quoted when it would not read back whole.
QString RecipientBoxName(const QString &name);

} // namespace Module1
