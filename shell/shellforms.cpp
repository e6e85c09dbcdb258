/*
 * Registers each shell window with the forms runtime under its name, together with a factory that
 * creates a new instance whenever the runtime loads that name.
 */
#include "shell/shellforms.h"

#include "shell/form11.h"
#include "shell/form12.h"
#include "shell/form3.h"
#include "shell/form4.h"
#include "shell/form5.h"
#include "shell/form8.h"
#include "shell/form9.h"

namespace {
template <class T> void registerOne(const char *name)
{
    forms::runtime().registerForm(QLatin1String(name), [] { return new T; });
}
} // namespace

void registerShellForms()
{
    registerOne<Form12>("Form12");
    registerOne<Form11>("Form11");
    registerOne<Form3>("Form3");
    registerOne<Form4>("Form4");
    registerOne<Form5>("Form5");
    registerOne<Form8>("Form8");
    registerOne<Form9>("Form9");
}
