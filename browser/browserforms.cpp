/*
 * Registers the four browser windows under their names, each with a factory that creates a new
 * instance, so the form runtime can load them by name.
 */
#include "browser/browserforms.h"

#include "browser/form1.h"
#include "browser/form7.h"
#include "browser/frmmain.h"
#include "browser/frmprint.h"
#include "platform/forms.h"

void registerBrowserForms()
{
    auto &rt = forms::runtime();
    rt.registerForm(QStringLiteral("Form7"), [] { return new Form7; });
    rt.registerForm(QStringLiteral("Form1"), [] { return new Form1; });
    rt.registerForm(QStringLiteral("frmMain"), [] { return new frmMain; });
    rt.registerForm(QStringLiteral("frmPrint"), [] { return new frmPrint; });
}
