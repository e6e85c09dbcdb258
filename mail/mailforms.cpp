/*
 * Registers a factory for the main window, the message list and the options dialog, so the runtime
 * can create each one by name.
 */
#include "mail/mailforms.h"

#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/mailoptfrm.h"
#include "platform/forms.h"

void registerMailForms()
{
    forms::runtime().registerForm(QStringLiteral("Maildesk"), [] { return new Maildesk; });
    forms::runtime().registerForm(QStringLiteral("MailLst"), [] { return new MailLst; });
    forms::runtime().registerForm(QStringLiteral("MailOptFrm"), [] { return new MailOptFrm; });
}
