// A server's answer to one UID FETCH, through libetpan's own fetch call over a stream
// that replays the fuzz bytes behind the engine's nesting guard, then through the
// engine's walk of what libetpan parsed:
// list rows, message structure and section bytes. The command the session writes is
// dropped; its tag is "1", so a complete answer ends with "1 OK ...".
#include "check.h"

#include "platform/messaging/imapnestingguard.h"
#include "platform/messaging/imapstructure.h"
#include "platform/messaging/textcheck.h"

#include <libetpan/libetpan.h>

#include <cstdint>
#include <cstring>

using namespace messaging;
using fuzzcheck::require;

namespace {

struct Replay
{
    const uint8_t *data;
    size_t size;
    size_t at = 0;
};

ssize_t replayRead(mailstream_low *s, void *buf, size_t count)
{
    auto *r = static_cast<Replay *>(s->data);
    const size_t n = std::min(count, r->size - r->at);
    std::memcpy(buf, r->data + r->at, n);
    r->at += n;
    return ssize_t(n);
}
ssize_t replayWrite(mailstream_low *, const void *, size_t count) { return ssize_t(count); }
int replayClose(mailstream_low *) { return 0; }
int replayFd(mailstream_low *) { return -1; }
void replayFree(mailstream_low *s) { free(s); }

mailstream_low_driver replayDriver = {replayRead, replayWrite, replayClose, replayFd, replayFree,
                                      nullptr,    nullptr,     nullptr,     nullptr,  nullptr,
                                      nullptr};


} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Replay replay{data, size};
    mailstream_low *low = mailstream_low_new(&replay, &replayDriver);
    // As the engine reads: behind the guard that refuses too deep nesting.
    low = imap::guardNesting(low, nullptr);
    mailimap *session = mailimap_new(0, nullptr);
    session->imap_stream = mailstream_new(low, 8192);
    session->imap_state = MAILIMAP_STATE_SELECTED;

    mailimap_set *set = mailimap_set_new_single(7);
    mailimap_fetch_type *type = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_envelope());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_bodystructure());
    clist *result = nullptr;
    if (mailimap_uid_fetch(session, set, type, &result) == MAILIMAP_NO_ERROR && result) {
        for (clistiter *it = clist_begin(result); it; it = clist_next(it)) {
            auto *att = static_cast<mailimap_msg_att *>(clist_content(it));
            Envelope row;
            if (imap::envelopeFromAttributes(att, row)) {
                require(!hasControls(row.subject) && !hasControls(row.from.name));
                for (const Recipient &r : row.recipients)
                    require(!hasControls(r.name));
            }
            imap::Structure structure;
            if (imap::structureFromAttributes(att, row.uid, structure)) {
                for (const Attachment &a : structure.attachments) {
                    const imap::PartLocator where = imap::PartLocator::parse(a.partId);
                    require(where.valid() && where.toPartId() == a.partId);
                }
            }
            QByteArray bytes;
            if (imap::sectionFromAttributes(att, row.uid, bytes))
                (void)imap::noteText(bytes, structure.textCharset, structure.textIsHtml);
        }
        mailimap_fetch_list_free(result);
    }
    mailimap_fetch_type_free(type);
    mailimap_set_free(set);
    mailimap_free(session);
    return 0;
}
