#pragma once
// What an engine call reports while it runs, and how the user stops it.

#include <QString>

namespace messaging {

// Every network operation gives up after this long and reports errc::NetworkFailure.
inline constexpr int kNetworkTimeoutSeconds = 30;

// Handed to every engine call. Thread-safe: the worker writes, the progress window reads.
class Progress
{
public:
    virtual ~Progress() = default;
    // Engines check this between steps and return errc::UserCancel when it is set.
    virtual bool cancelled() const = 0;
    // What the engine is doing now and how many items it has done ("Fetching", 1200).
    virtual void report(const QString &what, qint64 count) = 0;
};

// A progress that is never cancelled and reports nowhere (benchmarks, direct tests).
class NoProgress : public Progress
{
public:
    bool cancelled() const override { return false; }
    void report(const QString &, qint64) override {}
};

} // namespace messaging
