#pragma once
// What every target shares: a failed promise ends the run, so libFuzzer keeps the input.

#include <QString>

#include <cstdlib>

namespace fuzzcheck {

inline void require(bool ok)
{
    if (!ok)
        std::abort();
}

// Line ends are CRLF pairs only.
inline bool crlfOnly(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'\n' && (i == 0 || text.at(i - 1) != u'\r'))
            return false;
        if (text.at(i) == u'\r' && (i + 1 == text.size() || text.at(i + 1) != u'\n'))
            return false;
    }
    return true;
}

} // namespace fuzzcheck
