#pragma once
// A small inbox whose rows differ in every way a list line can: read and unread, empty
// and long subjects, long, non-Latin and missing display names, no date, and dates
// whose text has no short form.

#include "support/fakemailengine.h"

#include <QList>

namespace fakes {

inline QList<FakeMessage> variedInbox()
{
    const auto make = [](const char *name, const char *address, const char *subject, bool unread, QDateTime received) {
        FakeMessage m;
        m.fromName = QString::fromUtf8(name);
        m.fromAddress = QString::fromUtf8(address);
        m.subject = QString::fromUtf8(subject);
        m.unread = unread;
        m.received = received;
        return m;
    };
    const QDateTime march(QDate(1999, 3, 2), QTime(15, 5));
    return {
        make("Ann", "ann@example.org", "Hello", false, march),
        make("Bartholomew Quince", "bq@example.org", "Minutes of the quarterly meeting of the board, March", true,
             QDateTime(QDate(2026, 12, 31), QTime(23, 59))),
        make("Exactly10!", "x@example.org", "", true, QDateTime(QDate(2000, 2, 29), QTime(0, 7))),
        make("", "only.the.address@example.org", "No display name", false, march),
        make("Zoë Ångström-Łukasiewicz", "zoe@example.org", "Grüße aus Kraków — ünïcödé", true, march),
        make("张伟", "zhang@example.cn", "会议纪要", false, march),
        make("No Date", "nodate@example.org", "Sent without a date", true, QDateTime()),
        make("Far Future", "future@example.org", "Year 12000", false, QDateTime(QDate(12000, 1, 1), QTime(9, 0))),
        make("Long Ago", "past@example.org", "Before the year 1", true, QDateTime(QDate(-5, 6, 1), QTime(9, 0))),
    };
}

} // namespace fakes
