#pragma once
// The two messaging controls the mail windows use: MapiSession (Maildesk's MapiSess)
// and MapiMessages (MapiMess). Properties are getter/setter pairs named after the
// control's properties; writing Action runs an action code.
//
// Every failure throws platform::Error with one of these numbers and an English text:
//
//   32001 UserCancel          the user cancelled (a dialog or the progress window)
//   32002 LoginFailure        wrong password, refused sign-on, or no password without LogonUI
//   32003 NotSignedOn         the control's SessionID is 0 or names no live session
//   32004 NetworkFailure      connection lost, refused or timed out
//   32005 UnknownRecipient    a name that resolves to nobody (an empty name never resolves)
//   32006 AmbiguousRecipient  a name that matches several address book entries
//   32007 InvalidIndex        MsgIndex, RecipIndex or AttachmentIndex out of range
//   32008 NoMessages          the action needs a received message and there is none
//   32009 ReadOnlyMessage     writing to a received message
//   32010 AttachmentNotFound  an outgoing attachment's file is missing or unreadable
//   32011 InvalidText         a name, address or subject holding CR, LF or control characters
//   32012 SendFailure         the message could not be delivered
//   32013 NoRecipients        send with no recipient
//   32014 StoreFailure        the local store or the attachment folder failed
//   32015 CertificateRefused  TLS verification failed, or TLS was required and not offered
//   32016 ProfileNotFound     UserName names no profile
//   32017 BadMessage          a message that cannot be parsed or built
//   32018 InvalidAction       an unknown action code, or one not valid on the compose buffer
//   32019 MessageInUse        another action of the session is still running
//   32020 MessageGone         the message no longer exists in the store
//   32021 EngineFailure       an unexpected failure inside the engine
//
// A failed or cancelled action leaves MsgCount, every index and the compose buffer
// exactly as they were. Indexes and counts are 32-bit.

#include "platform/error.h"
#include "platform/messaging/errors.h"
#include "platform/messaging/receiveddate.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace messaging {
class SessionCore;
class MessagesControl;
} // namespace messaging

namespace platform {

class MapiSession : public QObject
{
    Q_OBJECT
public:
    enum Action { SignOn = 1, SignOff = 2 };

    explicit MapiSession(QObject *parent = nullptr);
    // Signs off quietly when still signed on.
    ~MapiSession() override;

    // The profile name; empty means the default profile.
    QString UserName() const;
    void setUserName(const QString &name);
    QString Password() const;
    void setPassword(const QString &password);
    // On: a profile that needs a password not given shows the logon dialog.
    bool LogonUI() const;
    void setLogonUI(bool on);
    // On: sign-on asks the server for new mail.
    bool DownloadMail() const;
    void setDownloadMail(bool on);
    // Off: a second sign-on of the same profile shares the signed-on session.
    bool NewSession() const;
    void setNewSession(bool on);
    // Non-zero while signed on.
    qint32 SessionID() const;

    // 1 signs on, 2 signs off (always ends the session, even with the network down).
    void setAction(int code);

    // Where dialogs and the progress window stand; defaults to the active window.
    void setDialogParent(QWidget *parent);

private:
    std::shared_ptr<messaging::SessionCore> m_core;
    QString m_userName;
    QString m_password;
    bool m_logonUI = true;
    bool m_downloadMail = true;
    bool m_newSession = false;
    QWidget *m_dialogParent = nullptr;
};

// One fetched message as the message list shows it: exactly what MsgRead,
// MsgOrigDisplayName, MsgSubject and MsgDateReceived give for it, with the date as a
// value so that the list need not read its text back.
struct MessageListRow
{
    bool read = true;
    QString sender; // as MsgOrigDisplayName: the display name, else the address
    QString subject;
    messaging::ReceivedDate received; // invalid: see receivedText
    QString receivedText;             // MsgDateReceived where `received` is invalid ("" without a date)
};

class MapiMessages : public QObject
{
    Q_OBJECT
public:
    enum Action {
        Fetch = 1,
        SendDialog = 2,
        Send = 3,
        Compose = 6,
        Reply = 7,
        ReplyAll = 8,
        Forward = 9,
        Delete = 10,
        AddressBook = 11,
        ResolveName = 13,
        DeleteRecipient = 14,
    };
    enum RecipType { OrigType = 0, ToType = 1, CcType = 2, BccType = 3 };
    enum AttachmentKind { DataFile = 0, EmbeddedOle = 1, StaticOle = 2 };

    explicit MapiMessages(QObject *parent = nullptr);
    ~MapiMessages() override;

    // Copied from MapiSession after sign-on; 0 after sign-off.
    qint32 SessionID() const;
    void setSessionID(qint32 id);
    bool FetchUnreadOnly() const;
    void setFetchUnreadOnly(bool on);

    int MsgCount() const;
    // -1 is the compose buffer; 0 .. MsgCount-1 the fetched messages in arrival order.
    int MsgIndex() const;
    void setMsgIndex(int index);

    // Current message. Received messages are read-only.
    bool MsgRead() const;
    QString MsgOrigDisplayName() const; // falls back to the address
    QString MsgOrigAddress() const;
    QString MsgSubject() const;
    void setMsgSubject(const QString &subject);
    QString MsgNoteText() const; // CRLF line ends
    void setMsgNoteText(const QString &text);
    QString MsgDateReceived() const; // local time, "yyyy/MM/dd hh:mm"
    bool MsgReceiptRequested() const;
    void setMsgReceiptRequested(bool on);
    // Every fetched message at once, in arrival order, for the message list: reads
    // no message body and leaves MsgIndex alone.
    QList<MessageListRow> messageListRows() const;

    // The message's identity in the store ("<uidvalidity>:<uid>" on IMAP, the UID on the
    // local store); empty for the compose buffer.
    QString MsgID() const;

    // Recipients of the current message. Setting RecipIndex to RecipCount appends one.
    int RecipCount() const;
    int RecipIndex() const;
    void setRecipIndex(int index);
    QString RecipDisplayName() const; // falls back to the address
    // A different name names someone else: the recipient's address is forgotten until
    // resolve (13) or setRecipAddress sets it again.
    void setRecipDisplayName(const QString &name);
    QString RecipAddress() const;
    void setRecipAddress(const QString &address);
    int RecipType() const;
    void setRecipType(int type);

    // Attachments of the current message. Setting AttachmentIndex to AttachmentCount
    // appends one.
    int AttachmentCount() const;
    int AttachmentIndex() const;
    void setAttachmentIndex(int index);
    QString AttachmentName() const;
    void setAttachmentName(const QString &name);
    // For a received message: a file written on first access into the session's
    // private attachment folder.
    QString AttachmentPathName() const;
    void setAttachmentPathName(const QString &path);
    int AttachmentPosition() const;
    void setAttachmentPosition(int position);
    int AttachmentType() const;
    void setAttachmentType(int type);

    void setAction(int code);

    void setDialogParent(QWidget *parent);

private:
    std::unique_ptr<messaging::MessagesControl> d;
};

} // namespace platform
