// The mail module's variables, its error display and the routines that arrive with
// the viewer, deletion and printing.
#include "mail/module1.h"

#include "platform/forms.h"
#include "platform/messaging/errors.h"

namespace Module1 {

int SendWithDialogs = 0;
int ReturnReceipt = 0;
int OptionsPage = 0;
int UnreadCount = 0;

void ShowServiceError(const QString &lead, const platform::Error &error)
{
    if (error.Number() == messaging::errc::UserCancel)
        return;
    forms::MsgBox(lead + error.Description());
}

} // namespace Module1
