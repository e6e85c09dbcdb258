#pragma once
// Texts of the message list: the line per message, the headings and the date
// display shared by the list, the viewer, the reply header and printing.
// Plain functions: no widgets, no messaging service.

#include <QString>
#include <QStringView>

namespace messaging {
struct ReceivedDate;
}

namespace Module1 {

// The service's receive date ("yyyy/mm/dd hh:mm") as a display text: style 0 long
// ("Tuesday, March 2, 1999, 3:05PM"), style 1 short ("03/02/99 15:05"), any other
// style the platform's general date format. A text without the service's layout is
// returned as it came.
QString FormatMessageDate(const QString &text, int style);

// One list line: unread mark, sender cut or padded to 10, tab, subject cut or padded
// to 35 (an empty subject gives 30 blanks), tab, short date cut or padded to 15.
QString MessageListLine(bool unread, const QString &sender, const QString &subject, const QString &dateReceived);
// The same line from the date as a value; an invalid one shows `dateText` as it came.
QString MessageListLine(bool unread, QStringView sender, QStringView subject, const messaging::ReceivedDate &received,
                        QStringView dateText);

// "From", "Subject" and "Date" placed over the columns.
QString MessageListHeading();

} // namespace Module1
