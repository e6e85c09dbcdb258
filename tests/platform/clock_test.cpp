// The clock seam: a test's clock replaces the host's, and an empty one restores it.
#include "support/fakeclock.h"

#include <gtest/gtest.h>

TEST(Clock, ReplacedAndRestored)
{
    const QDateTime at(QDate(1999, 12, 31), QTime(23, 59, 59));
    {
        const fakes::ScopedClock clock(at);
        EXPECT_EQ(platform::clock().now(), at);
    }
    EXPECT_LE(std::abs(platform::clock().now().secsTo(QDateTime::currentDateTime())), 5);
}
