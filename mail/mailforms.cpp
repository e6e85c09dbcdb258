#include "mail/mailforms.h"

void registerMailForms() {}
