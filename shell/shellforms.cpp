#include "shell/shellforms.h"

#include "shell/form12.h"

void registerShellForms()
{
    forms::runtime().registerForm(QStringLiteral("Form12"), [] { return new Form12; });
}
