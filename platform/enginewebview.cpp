#include "platform/enginewebview.h"

namespace platform {

void installEngineWebViews() {} // TODO(seams): the engine view

} // namespace platform
