#pragma once
// The message list's list box: a list view over the inbox's rows, with the few calls of
// a list widget that the mail windows use. A line's text is made from its row when it
// is first shown or read, so a large inbox fills at once; a text set by code (the
// unread mark cleared, a restored list) is kept as it was set.

#include "platform/messaging.h"

#include <QList>
#include <QListView>
#include <QString>
#include <QStringList>

class MessageListModel;

class MessageListBox : public QListView
{
    Q_OBJECT
public:
    // Everything the box shows and keeps per line, as one value (cheap to copy: the
    // lists are shared until changed).
    struct Contents
    {
        QList<platform::MessageListRow> rows;
        QList<QString> lines; // per row: null until made or set
        QList<int> itemData;  // per row
    };

    explicit MessageListBox(QWidget *parent = nullptr);

    int count() const;
    // The line's text; an empty text for a row that does not exist.
    QString text(int row) const;
    void setText(int row, const QString &text);
    // The integer each line carries (0 when added).
    int itemData(int row) const;
    void setItemData(int row, int value);

    // Adds lines at the end: from the service's rows, or with ready texts.
    void addRows(QList<platform::MessageListRow> rows);
    void addItems(const QStringList &lines);
    // Removes one line; later lines move up one place.
    void removeRow(int row);
    // Empties the list; the current line becomes none first, as a list widget does.
    void clear();

    Contents contents() const;
    // Replaces every line, ItemData included; the current line becomes none.
    void setContents(const Contents &contents);

    // -1: none.
    int currentRow() const;
    void setCurrentRow(int row);
    bool isRowSelected(int row) const;
    void setRowSelected(int row, bool selected);
    // In list order.
    QList<int> selectedRows() const;
    // Where the line is drawn, in viewport coordinates.
    QRect rowRect(int row) const;

signals:
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);

private:
    MessageListModel *m_model;
};
