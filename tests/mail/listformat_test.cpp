// The list line, the headings and the date display, as tables of cases.
#include "mail/listformat.h"

#include <QDateTime>
#include <QLocale>
#include <gtest/gtest.h>

using Module1::FormatMessageDate;
using Module1::MessageListLine;

TEST(FormatMessageDate, StylesAndMalformedDates)
{
    const struct {
        const char *text;
        int style;
        const char *expected;
    } cases[] = {
        {"1999/03/02 15:05", 0, "Tuesday, March 2, 1999, 3:05PM"},
        {"1999/03/02 15:05", 1, "03/02/99 15:05"},
        {"2024/12/31 00:07", 0, "Tuesday, December 31, 2024, 12:07AM"},
        {"2024/12/31 00:07", 1, "12/31/24 00:07"},
        {"2001/11/09 12:00", 0, "Friday, November 9, 2001, 12:00PM"},
        {"2001/11/09 9:41", 1, "11/09/01 09:41"},   // hour without a leading zero
        {"2001/11/09 09:41:59", 1, "11/09/01 09:41"}, // seconds tolerated
        // Not the service's layout: shown as it came, never a crash.
        {"", 1, ""},
        {"yesterday", 0, "yesterday"},
        {"1999/13/02 15:05", 1, "1999/13/02 15:05"}, // no month 13
        {"1999/02/30 15:05", 0, "1999/02/30 15:05"}, // no 30 February
        {"1999/03/02 25:05", 1, "1999/03/02 25:05"},
        {"1999/03/02 15:60", 1, "1999/03/02 15:60"},
        {"2000/02/29 10:00", 1, "02/29/00 10:00"}, // leap years, by the four hundred rule
        {"2024/02/29 10:00", 1, "02/29/24 10:00"},
        {"1900/02/29 10:00", 1, "1900/02/29 10:00"},
        {"2023/02/29 10:00", 1, "2023/02/29 10:00"},
        {"1999/04/31 10:00", 1, "1999/04/31 10:00"},
        {"0000/01/01 00:00", 1, "0000/01/01 00:00"}, // there is no year 0
        {"1999/03/02 23:59:60", 1, "1999/03/02 23:59:60"},
        {"1999/03/02  9:05", 1, "03/02/99 09:05"}, // blank-padded hour
        {"1999/03/02 1a:05", 1, "1999/03/02 1a:05"},
        {"1999/03/02 15:05 ", 1, "03/02/99 15:05"}, // trailing blank
        {"1999/03/02", 1, "1999/03/02"},
        {"1999/03/02 15", 1, "1999/03/02 15"},
        {"1999/03/02 15:5", 1, "1999/03/02 15:5"},
        {"1999/03/02 15:05 PM", 1, "1999/03/02 15:05 PM"},
        {"19x9/03/02 15:05", 0, "19x9/03/02 15:05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatMessageDate(QString::fromLatin1(c.text), c.style), QString::fromLatin1(c.expected))
            << c.text << " style " << c.style;
}

TEST(FormatMessageDate, OtherStylesUseTheGeneralDateFormat)
{
    const QDateTime when(QDate(1999, 3, 2), QTime(15, 5), Qt::UTC);
    const QString general = QLocale::system().toString(when, QLocale::ShortFormat);
    EXPECT_EQ(FormatMessageDate(QStringLiteral("1999/03/02 15:05"), 2), general);
    EXPECT_EQ(FormatMessageDate(QStringLiteral("1999/03/02 15:05"), -1), general);
}

TEST(MessageListLine, PiecesAndWidths)
{
    const QString date = QStringLiteral("1999/03/02 15:05");
    const QString shortDate = QStringLiteral("03/02/99 15:05 "); // 14 characters and one blank
    const struct {
        bool unread;
        const char *sender;
        const char *subject;
        QString expected;
    } cases[] = {
        {true, "Ann", "Hello", "* Ann       \tHello" + QString(30, ' ') + "\t" + shortDate},
        {false, "Ann", "Hello", "  Ann       \tHello" + QString(30, ' ') + "\t" + shortDate},
        // A long sender keeps its first 10 characters; a long subject its first 35.
        {false, "Bartholomew Quince", "Minutes of the quarterly meeting of the board, March",
         "  Bartholome\tMinutes of the quarterly meeting of\t" + shortDate},
        // An empty subject gives 30 blanks, not 35.
        {true, "Exactly10!", "", "* Exactly10!\t" + QString(30, ' ') + "\t" + shortDate},
        {false, "", "x", "  " + QString(10, ' ') + "\tx" + QString(34, ' ') + "\t" + shortDate},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MessageListLine(c.unread, QString::fromUtf8(c.sender), QString::fromUtf8(c.subject), date).toStdString(),
                  c.expected.toStdString())
            << c.sender;

    // A malformed date is shown as it came, cut or padded to 15.
    EXPECT_TRUE(MessageListLine(false, "a", "b", "garbage").endsWith("\tgarbage        "));
    EXPECT_TRUE(MessageListLine(false, "a", "b", "a date far too long to fit").endsWith("\ta date far too "));
}

TEST(MessageListHeading, ColumnsAt25And60)
{
    EXPECT_EQ(Module1::MessageListHeading(), "From" + QString(21, ' ') + "Subject" + QString(28, ' ') + "Date");
}
