// Next, Previous and Delete: they keep the list's current line, the messages
// control's current message and the viewers' Tags in step.
#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/messagelistbox.h"
#include "mail/module1.h"
#include "mail/msgview.h"
#include "platform/messaging.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QSignalBlocker>

namespace {

MailLst *messageList() { return forms::runtime().loaded<MailLst>(); }

// The main window's active child window (the application's active window inside the
// mail tool); kept while another top-level window has the focus.
QMdiSubWindow *activeChild()
{
    Maildesk *main = forms::runtime().loaded<Maildesk>();
    QMdiSubWindow *child = main ? main->mdiArea->currentSubWindow() : nullptr;
    // An unloaded window lingers in the area until it is deleted; it is gone already.
    auto *form = dynamic_cast<forms::Form *>(child);
    return form && forms::runtime().isLoaded(form) ? child : nullptr;
}

MsgView *activeViewer() { return qobject_cast<MsgView *>(activeChild()); }

int tagNumber(const forms::Form *form)
{
    bool ok = false;
    const int n = form->Tag().toInt(&ok);
    return ok ? n : -1;
}

QList<MsgView *> openViewers()
{
    QList<MsgView *> viewers;
    for (forms::Form *f : forms::runtime().loadedForms())
        if (auto *v = dynamic_cast<MsgView *>(f))
            viewers.append(v);
    return viewers;
}

// Moves the list's current line to `line` (-1: none) and runs the click handling
// once, also when the line does not change.
void setCurrentLine(MailLst &list, int line)
{
    {
        const QSignalBlocker quiet(list.MList);
        list.MList->setCurrentRow(line);
    }
    list.MList_Click();
}

// Next and Previous: step by `delta` unless at that end, then show the message.
// A message the service cannot show leaves the list and the viewers as they were.
void Step(int delta)
{
    MailLst *list = messageList();
    if (!list)
        return;
    const int from = list->MList->currentRow();
    if (from < 0)
        return;
    const int to = from + delta;
    const int itemData = list->ItemData(from);
    const QList<MsgView *> before = openViewers();
    const bool moves = to >= 0 && to < list->MList->count();
    try {
        if (moves) {
            list->setItemData(from, 0);
            list->MList->setCurrentRow(to);
        }
        Module1::ShowCurrentMessage();
    } catch (const platform::Error &e) {
        if ((list = messageList())) {
            if (moves && from < list->MList->count()) {
                setCurrentLine(*list, from);
                list->setItemData(from, itemData);
            }
        }
        Module1::ShowServiceError(QString(), e);
    }
}

} // namespace

void Maildesk::Next_Click() { Step(+1); }
void Maildesk::Previous_Click() { Step(-1); }

void Maildesk::Delete_Click()
{
    QMdiSubWindow *child = activeChild();
    MailLst *list = messageList();
    try {
        if (qobject_cast<MsgView *>(child)) {
            Module1::DeleteCurrentMessage();
        } else if (child && child == list) {
            MapiMess->setMsgIndex(list->MList->currentRow());
            Module1::DeleteCurrentMessage();
        }
    } catch (const platform::Error &e) {
        Module1::ShowServiceError(QString(), e);
    }
}

void Maildesk::EditDelete_Click()
{
    MailLst *list = messageList();
    if (!list || activeChild() != list)
        return;
    try {
        MapiMess->setMsgIndex(list->MList->currentRow());
        Module1::DeleteCurrentMessage();
    } catch (const platform::Error &) {
        // Edit > Delete ends quietly on any failure.
    }
}

namespace Module1 {

int FindMessageViewer(int index)
{
    const QList<forms::Form *> open = forms::runtime().loadedForms();
    for (int position = 0; position < open.size(); ++position)
        if (dynamic_cast<MsgView *>(open.at(position)) && tagNumber(open.at(position)) == index)
            return position;
    return -1;
}

void ShowCurrentMessage()
{
    MailLst *list = messageList();
    if (!list)
        return;
    const int i = list->MList->currentRow();
    const int position = FindMessageViewer(i);
    if (position > 0) {
        ShowChildWindow(forms::runtime().loadedForms().at(position)->widget());
        return;
    }
    if (MsgView *active = activeViewer()) {
        DisplayMessage(i, active);
        return;
    }
    DisplayMessage(i, nullptr);
}

void DeleteCurrentMessage()
{
    Maildesk *main = forms::runtime().loaded<Maildesk>();
    MailLst *list = messageList();
    if (!main || !list)
        return;
    QPointer<MsgView> active = activeViewer();
    const bool fromViewer = !active.isNull();

    // 1-2: the message to delete.
    if (fromViewer) {
        const int shown = tagNumber(active);
        setCurrentLine(*list, shown < list->MList->count() ? shown : -1);
    }
    const int d = list->MList->currentRow();
    if (d < 0)
        return;

    // 3: a delete the service refuses changes nothing, from any of the three commands.
    try {
        main->MapiMess->setMsgIndex(d);
        // A viewer deletes the message it shows or none: never one that took its place.
        if (fromViewer && main->MapiMess->MsgID() != active->messageId())
            return;
        main->MapiMess->setAction(platform::MapiMessages::Delete);
    } catch (const platform::Error &) {
        return;
    }
    list = messageList();
    if (!list)
        return;

    // The viewers that show the deleted message, taken before the renumbering gives
    // the next message's viewer the same number.
    QList<QPointer<MsgView>> showingDeleted;
    for (MsgView *v : openViewers())
        if (tagNumber(v) == d && v != active)
            showingDeleted.append(v);

    // 4-5: the line goes; the same line number, else the new last line, is current.
    {
        const QSignalBlocker quiet(list->MList);
        list->MList->removeRow(d);
    }
    const int remaining = list->MList->count();
    setCurrentLine(*list, remaining == 0 ? -1 : std::min(d, remaining - 1));

    // 6-8
    main->MsgCountLbl->setText(QString::number(main->MapiMess->MsgCount()) + QStringLiteral(" Messages"));
    if (fromViewer) {
        active->setTag(QStringLiteral("-1"));
        active->setMessageId(QString());
    }
    for (MsgView *v : openViewers()) {
        const int n = tagNumber(v);
        if (n > d)
            v->setTag(QString::number(n - 1));
    }

    // 9: from the list, the deleted message's viewers close.
    if (!fromViewer) {
        for (const QPointer<MsgView> &v : showingDeleted) {
            if (!v)
                continue;
            // Its number now names the next message's line, whose mark must stay.
            v->setTag(QStringLiteral("-1"));
            forms::runtime().unload(v);
        }
        return;
    }

    // 10: from a viewer, it goes on to the new current message.
    const int c = list->MList->currentRow();
    if (c < 0 || !active)
        return; // the list is empty: the viewer stays, showing no listed message
    const int g = FindMessageViewer(c);
    if (g < 0) {
        DisplayMessage(c, active);
        return;
    }
    forms::Form *found = forms::runtime().loadedForms().at(g);
    if (found->widget()->windowTitle() != active->windowTitle()) {
        forms::runtime().unload(active);
        const int again = FindMessageViewer(c);
        if (again >= 0)
            ShowChildWindow(forms::runtime().loadedForms().at(again)->widget());
    } else {
        ShowChildWindow(found->widget());
    }
}

} // namespace Module1
