// A raw message through the local store's MIME reading: the fields the mail windows
// show must come out as one line each, the note text with CRLF line ends only, and
// every attachment must have a name that can be written to disk.
#include "check.h"

#include "platform/messaging/mime.h"
#include "platform/messaging/textcheck.h"

#include <cstdint>

using namespace messaging;
using fuzzcheck::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const mime::ParsedMessage m = mime::parse(raw);
    require(!hasControls(m.subject) && !hasControls(m.from.name) && !hasControls(m.from.address));
    for (const Recipient &r : m.recipients)
        require(!hasControls(r.name) && !hasControls(r.address));
    require(fuzzcheck::crlfOnly(m.content.noteText));
    for (const Attachment &a : m.content.attachments) {
        require(a.loaded && a.size == a.content.size() && !a.mimeType.isEmpty());
        const QString safe = mime::sanitiseFileName(a.name);
        require(!safe.isEmpty() && safe != QLatin1String("..") && !safe.contains(u'/') && !safe.startsWith(u'.')
                && !hasControls(safe));
    }
    return 0;
}
