// Fetching the inbox and building the message list.
#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/messagelistbox.h"
#include "mail/module1.h"
#include "platform/messaging.h"

#include <QPushButton>

#include <optional>

namespace Module1 {

namespace {

// What "Update Message List" puts back when it fails.
struct ListSnapshot
{
    MessageListBox::Contents lines; // the lines with their ItemData
    int current = -1;
    int unreadCount = 0;
    QString countText;
    QString unreadText;
    bool newMailIcon = false;
    Maildesk::CommandState commands;

    static ListSnapshot take(Maildesk &main, MailLst &list)
    {
        ListSnapshot s;
        s.lines = list.MList->contents();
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
            list.MList->setContents(lines);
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
    // One read of the whole inbox; each line's text is made when it is first shown.
    QList<platform::MessageListRow> rows = messages.messageListRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (!rows.at(i).read) {
            if (UnreadCount == 0)
                first = i;
            ++UnreadCount;
        }
    }
    list->MList->addRows(std::move(rows));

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
