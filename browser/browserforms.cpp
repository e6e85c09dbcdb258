#include "browser/browserforms.h"

void registerBrowserForms() {}
