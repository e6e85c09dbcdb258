// Fetching the inbox and building the message list.
#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/module1.h"
#include "platform/messaging.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <optional>

namespace Module1 {

namespace {

bool g_visibleFill = true;

// Adds lines at the end of the list and repaints it at most once per frame (about
// 16 ms), so the list fills visibly without a repaint after every line. A repaint lays
// out every line so far; once that grows costly the gap widens, so that repainting
// never takes more than about a seventh of the fill's time.
class VisibleFill
{
public:
    explicit VisibleFill(QListWidget *list) : m_list(list) { m_sinceRepaint.start(); }
    ~VisibleFill() { flush(false); } // lines read before a failure stay in the list

    void add(QString line)
    {
        m_pending.append(std::move(line));
        // The clock is read every few lines only: a line takes well under a microsecond.
        if (g_visibleFill && (m_pending.size() & 63) == 0 && m_sinceRepaint.nsecsElapsed() >= m_gapNs)
            flush(true);
    }

    void flush(bool repaint)
    {
        if (!m_pending.isEmpty()) {
            m_list->addItems(m_pending);
            m_pending.clear();
        }
        if (repaint) {
            QElapsedTimer cost;
            cost.start();
            m_list->doItemsLayout();
            m_list->viewport()->repaint();
            m_gapNs = std::max(kFrameNs, 6 * cost.nsecsElapsed());
            m_sinceRepaint.restart();
        }
    }

private:
    static constexpr qint64 kFrameNs = 16'000'000;
    QListWidget *m_list;
    QStringList m_pending;
    QElapsedTimer m_sinceRepaint;
    qint64 m_gapNs = kFrameNs;
};

// What "Update Message List" puts back when it fails.
struct ListSnapshot
{
    QStringList lines;
    QList<int> itemData;
    int current = -1;
    int unreadCount = 0;
    QString countText;
    QString unreadText;
    bool newMailIcon = false;
    Maildesk::CommandState commands;

    static ListSnapshot take(Maildesk &main, MailLst &list)
    {
        ListSnapshot s;
        for (int i = 0; i < list.MList->count(); ++i) {
            s.lines.append(list.MList->item(i)->text());
            s.itemData.append(list.ItemData(i));
        }
        s.current = list.MList->currentRow();
        s.unreadCount = UnreadCount;
        s.countText = main.MsgCountLbl->text();
        s.unreadText = main.UnreadLbl->text();
        s.newMailIcon = list.showsNewMailIcon();
        s.commands = main.commands;
        return s;
    }

    void restore(Maildesk &main, MailLst &list) const
    {
        {
            // The service keeps its own current message through a failed action.
            const QSignalBlocker quiet(list.MList);
            list.MList->clear();
            list.MList->addItems(lines);
            for (int i = 0; i < itemData.size(); ++i)
                list.setItemData(i, itemData.at(i));
            list.MList->setCurrentRow(current);
        }
        UnreadCount = unreadCount;
        main.MsgCountLbl->setText(countText);
        main.UnreadLbl->setText(unreadText);
        list.showNewMailIcon(newMailIcon);
        main.commands = commands;
        main.updateMenus();
    }
};

} // namespace

void setVisibleListFill(bool on) { g_visibleFill = on; }

void FetchMessages()
{
    Maildesk *main = forms::runtime().get<Maildesk>();
    const forms::Hourglass busy;
    main->MapiMess->setFetchUnreadOnly(false);
    main->MapiMess->setAction(platform::MapiMessages::Fetch);
    main->MsgCountLbl->setText(QString::number(main->MapiMess->MsgCount()) + QStringLiteral(" Messages"));
}

void LoadMessageList(platform::MapiMessages &messages)
{
    Maildesk *main = forms::runtime().get<Maildesk>();
    // A new list window is shown at once; an existing one keeps its place and state.
    const bool created = forms::runtime().loaded<MailLst>() == nullptr;
    MailLst *list = forms::runtime().get<MailLst>();
    if (created)
        forms::runtime().show(list);

    list->MList->clear();
    UnreadCount = 0;
    int first = 0;
    {
        VisibleFill fill(list->MList);
        const int count = messages.MsgCount();
        for (int i = 0; i < count; ++i) {
            messages.setMsgIndex(i);
            const bool unread = !messages.MsgRead();
            if (unread) {
                if (UnreadCount == 0)
                    first = i;
                ++UnreadCount;
            }
            fill.add(MessageListLine(unread, messages.MsgOrigDisplayName(), messages.MsgSubject(),
                                     messages.MsgDateReceived()));
        }
    }

    if (list->MList->count() > 0) {
        if (list->MList->currentRow() == first)
            list->MList_Click(); // no change of line, so no signal: run it anyway
        else
            list->MList->setCurrentRow(first);
    }
    main->listBuilt();
    if (UnreadCount != 0) {
        main->UnreadLbl->setText(QStringLiteral(" - ") + QString::number(UnreadCount) + QStringLiteral(" Unread"));
        list->showNewMailIcon(true);
    } else {
        main->UnreadLbl->setText(QString());
        list->showNewMailIcon(false);
    }
}

void UpdateMessageList()
{
    Maildesk *main = forms::runtime().get<Maildesk>();
    MailLst *list = forms::runtime().loaded<MailLst>();
    const std::optional<ListSnapshot> before =
        list ? std::optional(ListSnapshot::take(*main, *list)) : std::nullopt;
    std::optional<platform::Error> failure;
    {
        const forms::Hourglass busy;
        try {
            FetchMessages();
            LoadMessageList(*main->MapiMess);
            RemapViewers();
        } catch (const platform::Error &e) {
            failure = e;
        }
    }
    if (failure) {
        if (before && (list = forms::runtime().loaded<MailLst>()))
            before->restore(*main, *list);
        ShowServiceError(QString(), *failure);
    }
}

} // namespace Module1
