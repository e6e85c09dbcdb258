// The received date's text layout: what the writer puts out, the reader takes back.
#include "platform/messaging/receiveddate.h"

#include <gtest/gtest.h>

using namespace messaging;

TEST(ReceivedDate, WrittenTextReadsBack)
{
    ReceivedDateWriter writer;
    writer.reset();
    const QDateTime times[] = {
        QDateTime(QDate(1999, 3, 2), QTime(15, 5)),
        QDateTime(QDate(2000, 2, 29), QTime(0, 0)),
        QDateTime(QDate(2026, 12, 31), QTime(23, 59)),
    };
    for (const QDateTime &local : times) {
        const QString text = writer.text(local.toUTC());
        ASSERT_EQ(text, local.toString("yyyy/MM/dd hh:mm"));
        const ReceivedDate back = parseReceivedDate(text);
        ASSERT_TRUE(back.isValid()) << text.toStdString();
        EXPECT_EQ(QDateTime(back.date(), back.time()), local) << text.toStdString();
    }
}

TEST(ReceivedDate, ReaderRefusesOtherLayouts)
{
    const struct
    {
        const char *text;
        bool valid;
    } cases[] = {
        {"1999/03/02 15:05", true},   {"1999/03/02 9:05", true},   {"1999/03/02 09:05:30", true},
        {"1999/02/29 10:00", false},  {"1999/13/02 10:00", false}, {"1999/03/02 24:00", false},
        {"1999-03-02", false},        {"", false},                 {"1999/03/02 15:5", false},
        {"1999/03/02 ab:cd", false},  {"99/03/02 15:05", false},   {"1999/03/02 15:05 PM", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseReceivedDate(QString::fromLatin1(c.text)).isValid(), c.valid) << c.text;
}

// A store file may hold any number of milliseconds: instants beyond the day arithmetic
// come out as Qt's own formatter writes them, never as a wrapped-around date.
TEST(ReceivedDate, InstantsAtTheEndsOfTheRangeAreWrittenAsTheyAre)
{
    ReceivedDateWriter writer;
    writer.reset();
    for (const qint64 ms : {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 3'600'000,
                            std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() + 1}) {
        const QDateTime received = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        EXPECT_EQ(writer.text(received), received.toLocalTime().toString(QStringLiteral("yyyy/MM/dd hh:mm"))) << ms;
    }
}
