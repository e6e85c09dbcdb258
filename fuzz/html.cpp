// HTML bodies made into text for display: any markup gives text with CRLF line ends
// only, whatever the markup.
#include "check.h"

#include "platform/messaging/mime.h"

#include <cstdint>

using fuzzcheck::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = messaging::mime::textFromHtml(html);
    require(fuzzcheck::crlfOnly(text));
    return 0;
}
