/*
 * Keeps the message list as three per-row lists (the service's rows, the display texts and
 * ItemData) inside a list model, and serves them through MessageListBox's list-widget-style calls.
 * MessageListModel owns the data and makes a row's text only when the view or text() first asks
 * for it. The box turns rows into model indexes and passes on the selection model's current-index
 * and double-click signals as row numbers. Every change goes through the model's begin/end calls,
 * so the view and its selection stay in step; ItemData is never drawn, so changing it notifies
 * nobody.
 */
#include "mail/messagelistbox.h"

#include "mail/listformat.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>

#include <algorithm>

class MessageListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // A flat list: only the invisible root has children, one per stored row.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_contents.rows.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // Only the display and edit roles carry text; any other role, or an index from another
        // model or past the end, gets an empty QVariant.
        if (!has(index) || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        return line(index.row());
    }

    // As a list widget's items: selectable, enabled, never editable.
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The root (an invalid index) accepts drops; a row can be selected, checked and dragged.
        if (!has(index))
            return Qt::ItemIsDropEnabled;
        return Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled;
    }

    bool has(const QModelIndex &index) const
    {
        // A valid index already has a row of 0 or more, so only the upper bound needs checking.
        return index.isValid() && index.model() == this && index.row() < m_contents.rows.size();
    }

    // The painter asks only for the lines in view: each is made once, when first asked.
    const QString &line(int row) const
    {
        QString &text = m_contents.lines[row];
        // A null text means not made yet; an empty one was set to nothing and is kept.
        if (text.isNull()) {
            const platform::MessageListRow &r = m_contents.rows.at(row);
            text = Module1::MessageListLine(!r.read, r.sender, r.subject, r.received, r.receivedText);
        }
        return text;
    }

    void setLine(int row, const QString &text)
    {
        // A null text would be made anew from the row.
        m_contents.lines[row] = text.isNull() ? QStringLiteral("") : text;
        const QModelIndex at = index(row);
        emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    }

    void append(QList<platform::MessageListRow> rows, const QStringList *texts)
    {
        const int n = int(rows.size());
        // Adding nothing signals nothing: beginInsertRows needs a last row not below the first.
        if (n == 0)
            return;
        const int from = int(m_contents.rows.size());
        beginInsertRows(QModelIndex(), from, from + n - 1);
        // Into an empty model the list is moved whole instead of appended.
        if (from == 0)
            m_contents.rows = std::move(rows);
        else
            m_contents.rows.append(std::move(rows));
        // New texts start null, so service rows are made on demand; given texts are stored at
        // once, a null one as empty so it is never remade from its blank row.
        m_contents.lines.resize(from + n);
        if (texts)
            for (int i = 0; i < n; ++i)
                m_contents.lines[from + i] = texts->at(i).isNull() ? QStringLiteral("") : texts->at(i);
        // Every new line's ItemData starts at 0.
        m_contents.itemData.resize(from + n, 0);
        endInsertRows();
    }

    void remove(int row)
    {
        // All three lists lose the same entry, so they keep the same length.
        beginRemoveRows(QModelIndex(), row, row);
        m_contents.rows.removeAt(row);
        m_contents.lines.removeAt(row);
        m_contents.itemData.removeAt(row);
        endRemoveRows();
    }

    void reset(MessageListBox::Contents contents)
    {
        beginResetModel();
        m_contents = std::move(contents);
        endResetModel();
    }

    // Mutable: lines are made on demand from const reads.
    mutable MessageListBox::Contents m_contents;
};

MessageListBox::MessageListBox(QWidget *parent) : QListView(parent), m_model(new MessageListModel(this))
{
    setModel(m_model);
    // An index with no row, as when the current line is cleared, gives row -1, so listeners see -1
    // for none.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &) { emit currentRowChanged(current.row()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { emit rowDoubleClicked(index.row()); });
}

int MessageListBox::count() const { return m_model->rowCount(); }

QString MessageListBox::text(int row) const
{
    // Outside 0..count-1 the answer is a null string; inside, a copy of the line, made now if it
    // never was.
    return row >= 0 && row < count() ? m_model->line(row) : QString();
}

void MessageListBox::setText(int row, const QString &text)
{
    if (row >= 0 && row < count())
        m_model->setLine(row, text);
}

int MessageListBox::itemData(int row) const
{
    return row >= 0 && row < count() ? m_model->m_contents.itemData.at(row) : 0;
}

void MessageListBox::setItemData(int row, int value)
{
    if (row >= 0 && row < count())
        m_model->m_contents.itemData[row] = value;
}

void MessageListBox::addRows(QList<platform::MessageListRow> rows) { m_model->append(std::move(rows), nullptr); }

void MessageListBox::addItems(const QStringList &lines)
{
    // Ready texts come with default rows, which are never read for display because each line is
    // already set.
    m_model->append(QList<platform::MessageListRow>(lines.size()), &lines);
}

void MessageListBox::removeRow(int row)
{
    if (row >= 0 && row < count())
        m_model->remove(row);
}

void MessageListBox::clear()
{
    // As a list widget: the current line goes (with its signal) before the lines do.
    selectionModel()->clear();
    m_model->reset(Contents());
}

// A copy sharing the model's lists; lines not yet made are null in it and are made again after
// setContents.
MessageListBox::Contents MessageListBox::contents() const { return m_model->m_contents; }

void MessageListBox::setContents(const Contents &contents)
{
    selectionModel()->clear();
    m_model->reset(contents);
}

int MessageListBox::currentRow() const { return currentIndex().row(); }

void MessageListBox::setCurrentRow(int row)
{
    // The selection follows the current line as in a list widget of the same mode.
    const QModelIndex index = m_model->index(row);
    // Row -1 or past the end gives an invalid index, which clears the current line. In single mode
    // the new line becomes the only selected one, with no selection only the current line moves,
    // and other modes select the current row.
    switch (selectionMode()) {
    case SingleSelection: selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect); break;
    case NoSelection: selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate); break;
    default: selectionModel()->setCurrentIndex(index, QItemSelectionModel::SelectCurrent); break;
    }
}

bool MessageListBox::isRowSelected(int row) const
{
    return row >= 0 && row < count() && selectionModel()->isSelected(m_model->index(row));
}

void MessageListBox::setRowSelected(int row, bool selected)
{
    // Rows outside the list, and a box with no selection, are ignored.
    if (row < 0 || row >= count() || selectionMode() == NoSelection)
        return;
    QItemSelectionModel::SelectionFlags how = selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    // In single mode, selecting a row drops the one selected before.
    if (selectionMode() == SingleSelection && selected)
        how = QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(m_model->index(row), how);
}

QList<int> MessageListBox::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows.append(index.row());
    // selectedIndexes comes in no set order; sorting gives list order, one entry per row since
    // there is one column.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QRect MessageListBox::rowRect(int row) const { return visualRect(m_model->index(row)); }
