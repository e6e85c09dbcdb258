#pragma once
// What an engine call reports while it runs, and how the user stops it.

#include <QString>

#include <functional>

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
    // The same with the number of items the step will reach (a mailbox's EXISTS).
    virtual void reportItems(const QString &what, qint64 count, qint64 total)
    {
        (void)total;
        report(what, count);
    }
    // Bytes moved so far in the current step (total 0 when unknown): a large body or
    // attachment that is still arriving is progress, not a stall.
    virtual void reportBytes(qint64 bytes, qint64 total) { (void)bytes, (void)total; }
    // Set by the engine on its thread: run at once by whoever cancels (the GUI thread),
    // to end a wait the engine cannot leave by itself (a blocking read). Must be quick
    // and thread-safe; an empty function removes it.
    virtual void setCancelHook(std::function<void()> hook) { (void)hook; }
};

// A progress that is never cancelled and reports nowhere (benchmarks, direct tests).
class NoProgress : public Progress
{
public:
    bool cancelled() const override { return false; }
    void report(const QString &, qint64) override {}
};

} // namespace messaging
