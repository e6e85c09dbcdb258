#pragma once
// libetpan parses a response recursively, one call per level of parentheses, and frees
// it the same way: a hostile server's BODYSTRUCTURE nested a hundred thousand levels
// deep would exhaust the worker's stack. This guard sits between libetpan and the
// socket (or TLS) stream and fails the read once a response nests deeper than any real
// mail does, before libetpan has the line to parse. It also fails reads once the
// server has closed the connection, which libetpan would otherwise wait on for ever.

#include <atomic>
#include <cstddef>

struct _mailstream_low;

namespace messaging::imap {

inline constexpr int kMaxResponseNesting = 256;

// Follows server responses byte by byte: quoted strings and literals do not count.
class NestingScanner
{
public:
    // False once a response nests deeper than kMaxResponseNesting.
    bool feed(const char *data, std::size_t size);

private:
    enum class State { Normal, Quoted, QuotedEscape, LiteralCount, AfterBrace, Literal };
    State m_state = State::Normal;
    int m_depth = 0;
    unsigned long long m_literal = 0;
};

// Wraps inner (taking it over); `tripped` is set when the guard fails a read.
_mailstream_low *guardNesting(_mailstream_low *inner, std::atomic_bool *tripped);

} // namespace messaging::imap
