/*
 * Tracks how deeply each IMAP server response nests parentheses as bytes arrive, and wraps a
 * libetpan low-level stream so that every successful read passes through that tracking.
 * NestingScanner keeps its state between calls, so a quoted string or literal split across two
 * reads resumes where it stopped. The wrapper's Guard owns the inner stream, and every driver
 * operation except read forwards straight to it. Once the scanner refuses a response, the wrapper
 * latches a failure: that read and every later one return -1, and the caller's flag is raised.
 */
#include "platform/messaging/imapnestingguard.h"

#include <libetpan/libetpan.h>

namespace messaging::imap {

// Depth counts open parentheses on the current response line, and a newline seen outside a quoted
// string or literal resets it to zero. Bytes inside quoted strings and literals never change the
// depth.
bool NestingScanner::feed(const char *data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        switch (m_state) {
        // Entered only with m_literal above zero, so skip is at least 1 and i += skip - 1 cannot
        // underflow; the loop's ++i steps past the last skipped byte. Example: m_literal 10 with 4
        // bytes left gives skip 4 and m_literal 6, and the next read carries on skipping.
        case State::Literal: {
            // Skip the literal's bytes in one step.
            const std::size_t skip = std::min<unsigned long long>(m_literal, size - i);
            m_literal -= skip;
            i += skip - 1;
            if (m_literal == 0)
                m_state = State::Normal;
            break;
        }
        case State::Quoted:
            if (c == '\\')
                m_state = State::QuotedEscape;
            else if (c == '"')
                m_state = State::Normal;
            else if (c == '\n') {
                m_state = State::Normal; // a broken string ends with its line
                m_depth = 0;
            }
            break;
        // The byte after a backslash is taken as it is, so an escaped quote does not end the
        // string.
        case State::QuotedEscape:
            m_state = State::Quoted;
            break;
        case State::LiteralCount:
            if (c >= '0' && c <= '9') {
                // Digits past 2^40 are dropped, so the count cannot overflow unsigned long long;
                // such a literal is simply skipped for fewer bytes than announced.
                if (m_literal < (1ULL << 40))
                    m_literal = m_literal * 10 + unsigned(c - '0');
            } else if (c == '}') {
                m_state = State::AfterBrace;
            } else if (c != '+') {
                m_state = State::Normal;
                --i; // not a literal after all: look at this byte again
            }
            break;
        // With "{5}\r\n", the CR is passed over and the LF starts a 5-byte literal; "{0}" goes
        // back to Normal because there is nothing to skip.
        case State::AfterBrace:
            if (c == '\n')
                m_state = m_literal > 0 ? State::Literal : State::Normal;
            else if (c != '\r') {
                m_state = State::Normal;
                --i;
            }
            break;
        case State::Normal:
            if (c == '(') {
                // With kMaxResponseNesting at 256, the 257th unclosed '(' on a line is the first
                // to fail.
                if (++m_depth > kMaxResponseNesting)
                    return false;
            } else if (c == ')') {
                // A stray ')' never takes the depth below zero.
                if (m_depth > 0)
                    --m_depth;
            } else if (c == '"') {
                m_state = State::Quoted;
            } else if (c == '{') {
                m_state = State::LiteralCount;
                m_literal = 0;
            } else if (c == '\n') {
                m_depth = 0; // a response ends with its line, outside literals
            }
            break;
        }
    }
    return true;
}

namespace {

// inner is owned and released in guardFree; tripped may be null; failed latches once the scanner
// refuses a response.
struct Guard
{
    mailstream_low *inner;
    std::atomic_bool *tripped;
    NestingScanner scanner;
    bool failed = false;
};

Guard *guardOf(mailstream_low *s) { return static_cast<Guard *>(s->data); }

// A read that fails here does not reach the inner stream at all.
ssize_t guardRead(mailstream_low *s, void *buf, size_t count)
{
    Guard *g = guardOf(s);
    if (g->failed)
        return -1;
    // The wrapped stream waits as long as this one is told to (sign-off shortens it).
    if (s->timeout != 0 && mailstream_low_get_timeout(g->inner) != time_t(s->timeout))
        mailstream_low_set_timeout(g->inner, time_t(s->timeout));
    // A negative result from the inner stream is passed through unchanged, and the scanner sees
    // only bytes that were actually read.
    const ssize_t n = mailstream_low_read(g->inner, buf, count);
    // The server closed the connection. Inside a literal libetpan would ask again for
    // ever, so the end of the stream fails the read.
    if (n == 0 && count > 0)
        return -1;
    // Latching failed makes the connection unusable from here on, so libetpan never parses the
    // part of the line that has already arrived.
    if (n > 0 && !g->scanner.feed(static_cast<const char *>(buf), size_t(n))) {
        g->failed = true;
        if (g->tripped)
            *g->tripped = true;
        return -1;
    }
    return n;
}

ssize_t guardWrite(mailstream_low *s, const void *buf, size_t count)
{
    return mailstream_low_write(guardOf(s)->inner, buf, count);
}

int guardClose(mailstream_low *s) { return mailstream_low_close(guardOf(s)->inner); }
int guardFd(mailstream_low *s) { return mailstream_low_get_fd(guardOf(s)->inner); }

// The inner stream is released first, then the Guard that pointed to it, then the wrapper itself.
void guardFree(mailstream_low *s)
{
    Guard *g = guardOf(s);
    mailstream_low_free(g->inner);
    delete g;
    free(s);
}

void guardCancel(mailstream_low *s) { mailstream_low_cancel(guardOf(s)->inner); }
struct mailstream_cancel *guardGetCancel(mailstream_low *s) { return mailstream_low_get_cancel(guardOf(s)->inner); }
carray *guardChain(mailstream_low *s) { return mailstream_low_get_certificate_chain(guardOf(s)->inner); }
int guardSetupIdle(mailstream_low *s) { return mailstream_low_setup_idle(guardOf(s)->inner); }
int guardUnsetupIdle(mailstream_low *s) { return mailstream_low_unsetup_idle(guardOf(s)->inner); }
int guardInterruptIdle(mailstream_low *s) { return mailstream_low_interrupt_idle(guardOf(s)->inner); }

// Positional initialisation: the order must match the field order of libetpan's
// mailstream_low_driver.
mailstream_low_driver guardDriver = {guardRead,      guardWrite,     guardClose,       guardFd,
                                     guardFree,      guardCancel,    guardGetCancel,   guardChain,
                                     guardSetupIdle, guardUnsetupIdle, guardInterruptIdle};

} // namespace

mailstream_low *guardNesting(mailstream_low *inner, std::atomic_bool *tripped)
{
    // The scanner starts in Normal with depth 0, and failed starts false.
    auto *g = new Guard{inner, tripped, {}};
    mailstream_low *outer = mailstream_low_new(g, &guardDriver);
    // If the wrapper cannot be made, the caller gets the inner stream back unguarded, and tripped
    // is never set.
    if (!outer) {
        delete g;
        return inner;
    }
    // Reads and writes time out as the wrapped stream does.
    mailstream_low_set_timeout(outer, mailstream_low_get_timeout(inner));
    return outer;
}

} // namespace messaging::imap
