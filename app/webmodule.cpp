// The web engine module: installs the engine's web views when loaded.

#include "browser/addresses.h"
#include "platform/enginewebview.h"

extern "C" Q_DECL_EXPORT void aurevo_module_init()
{
    platform::installEngineWebViews(QUrl(QString::fromLatin1(addresses::kSearchPage)));
}
