#pragma once
// The mail module: the routines the mail windows share and the four module
// variables, which live as long as the program.
//
// Indexes and counts are int (32-bit) throughout: a mailbox of more than 32,767
// messages must not overflow a message index, UnreadCount or a line's ItemData.

#include "mail/listformat.h"
#include "platform/error.h"

#include <QString>

class QWidget;

namespace platform {
class MapiMessages;
}

namespace Module1 {

// Non-zero: compose, reply, reply-all and forward go through the service's own send
// dialog. Set true (-1) when Maildesk loads; the options dialog writes 0 or 1.
extern int SendWithDialogs;
// Non-zero: a sent message asks for a return receipt.
extern int ReturnReceipt;
// The options dialog's page: 1 general, 2 message; set by its opener.
extern int OptionsPage;
// The number of list lines marked unread.
extern int UnreadCount;

// Fetches the inbox into MapiMess and shows the count on Maildesk. Throws
// platform::Error when the service fails.
void FetchMessages();
// Rebuilds the message list from `messages` in one read of the fetched inbox.
void LoadMessageList(platform::MapiMessages &messages);
// "Update Message List": fetch and rebuild. A failure shows the service's error
// and leaves the list, the counts and the labels as they were.
void UpdateMessageList();

// Signs on, fetches and builds the list, and switches Maildesk online.
void LogonSession();
// Signs off, closes the mail child windows and switches Maildesk offline.
void LogoffSession();

// Fills `window` (a viewer, or a composer from the compose buffer with index -1)
// from the message at `index` and shows it; a null window means a new viewer.
// Throws platform::Error when the service fails; a viewer made for the call then
// goes again, and a reused one keeps what it showed.
void DisplayMessage(int index, QWidget *window);
// Fills a viewer's attachment strip from the current message and shows or hides it.
void ListAttachments(QWidget *window);
// What the strip shows after an attachment's name for its type.
QString AttachmentDescription(int type);
// A viewer's minimum height and the size of its body box.
void LayoutViewer(QWidget *window);
// Whether the window is a message viewer.
bool IsViewer(const QWidget *window);
// Shows a mail child window and makes it the main window's active child.
void ShowChildWindow(QWidget *window);
// After the list is rebuilt: each open viewer's Tag follows its message to its new
// line; a viewer whose message is gone gets "-1".
void RemapViewers();

// The position in the loaded windows of the first viewer showing message `index`,
// or -1.
int FindMessageViewer(int index);
// Shows the list's current message: in the viewer that shows it, else in the active
// viewer, else in a new one.
void ShowCurrentMessage();
// Deletes the current message (of the active viewer, or the list's current line).
// A delete the service refuses changes nothing and says nothing.
void DeleteCurrentMessage();
// Opens an attachment's file with the program that WIN.INI's "Extensions" names for
// its extension (the text after the first dot of the path).
void LaunchAttachment(const QString &path);
void PrintMessages();

// Shows a service error in the suite's message box after `lead`; the user's own
// cancel (32001) is silent.
void ShowServiceError(const QString &lead, const platform::Error &error);

} // namespace Module1
