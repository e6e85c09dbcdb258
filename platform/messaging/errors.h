#pragma once
// Error numbers of the messaging service. One number per kind of failure; every
// failure of the two messaging controls carries one of these and an English text.
// The engines return the same numbers inside their EngineError values.

namespace messaging::errc {
inline constexpr int UserCancel = 32001;         // the user cancelled a dialog or the progress window
inline constexpr int LoginFailure = 32002;       // wrong user or password, or the server refused the sign-on
inline constexpr int NotSignedOn = 32003;        // an action on a control whose SessionID is 0 or stale
inline constexpr int NetworkFailure = 32004;     // connection lost, refused or timed out
inline constexpr int UnknownRecipient = 32005;   // a name that resolves to nobody (an empty name too)
inline constexpr int AmbiguousRecipient = 32006; // a name that matches several address book entries
inline constexpr int InvalidIndex = 32007;       // MsgIndex, RecipIndex or AttachmentIndex out of range
inline constexpr int NoMessages = 32008;         // an action needing a received message found none selected
inline constexpr int ReadOnlyMessage = 32009;    // writing to a received (read-only) message
inline constexpr int AttachmentNotFound = 32010; // an outgoing attachment's file is missing or unreadable
inline constexpr int InvalidText = 32011;        // a name, address or header text holding CR, LF or other control characters
inline constexpr int SendFailure = 32012;        // the message could not be delivered (e.g. non-local address, no SMTP server)
inline constexpr int NoRecipients = 32013;       // send with no recipient
inline constexpr int StoreFailure = 32014;       // the local database or the spool folder failed
inline constexpr int CertificateRefused = 32015; // TLS: the server's certificate failed verification, or TLS was not offered
inline constexpr int ProfileNotFound = 32016;    // no profile of that name in the service's settings
inline constexpr int BadMessage = 32017;         // a message that cannot be parsed or built
inline constexpr int InvalidAction = 32018;      // an unknown action code, or an action not valid on the current message
inline constexpr int MessageInUse = 32019;       // another action of this session is still running
inline constexpr int MessageGone = 32020;        // the message no longer exists on the server
inline constexpr int EngineFailure = 32021;      // an unexpected failure inside an engine (a library threw)
} // namespace messaging::errc
