// The mail module: registers the mail tool's windows when loaded.

#include "mail/mailforms.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT void aurevo_module_init() { registerMailForms(); }
