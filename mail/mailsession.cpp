// Signing on and off.
#include "mail/maildesk.h"
#include "mail/maillst.h"
#include "mail/messagelistbox.h"
#include "mail/module1.h"
#include "platform/messaging.h"
#include "platform/messaging/errors.h"

#include <optional>

namespace Module1 {

void LogonSession()
{
    Maildesk *main = forms::runtime().get<Maildesk>();
    try {
        main->MapiSess->setAction(platform::MapiSession::SignOn);
    } catch (const platform::Error &e) {
        // Also for a cancelled logon dialog: the sign-on did not happen.
        forms::MsgBox(QStringLiteral("Logon Failure: ") + e.Description());
        return;
    }

    // A failing step ends only itself; the logon goes on with the next one. The
    // first failure is shown at the end, so an empty list is never taken for an
    // empty inbox.
    std::optional<platform::Error> failure;
    auto step = [&failure](auto &&run) {
        try {
            run();
        } catch (const platform::Error &e) {
            if (!failure)
                failure = e;
        }
    };
    {
        const forms::Hourglass busy;
        step([&] { main->MapiMess->setSessionID(main->MapiSess->SessionID()); });
        step([] { FetchMessages(); });
        step([&] { LoadMessageList(*main->MapiMess); });
    }

    main->commands.online = true;
    main->updateMenus();

    if (failure) {
        const MailLst *list = forms::runtime().loaded<MailLst>();
        const int lines = list ? list->MList->count() : 0;
        main->MsgCountLbl->setText(QString::number(lines) + QStringLiteral(" Messages"));
        // Online with a short or empty list: the user must learn why, a cancel included.
        if (failure->Number() == messaging::errc::UserCancel)
            forms::MsgBox(QStringLiteral("The message list was not fetched."));
        else
            forms::MsgBox(QStringLiteral("Logon Failure: ") + failure->Description());
    }
}

void LogoffSession()
{
    Maildesk *main = forms::runtime().loaded<Maildesk>();
    if (!main)
        return;
    try {
        main->MapiSess->setAction(platform::MapiSession::SignOff);
    } catch (const platform::Error &e) {
        forms::MsgBox(QStringLiteral("Logoff Failure: ") + e.Description());
        return;
    }
    try {
        main->MapiMess->setSessionID(0);
    } catch (const platform::Error &) {
        // Signed off already: the remaining steps run regardless.
    }
    main->commands = Maildesk::CommandState();
    main->updateMenus();

    // The mail child windows close, newest first. A window that refuses ends the
    // walk instead of asking it again forever.
    for (;;) {
        const QList<forms::Form *> loaded = forms::runtime().loadedForms();
        forms::Form *newest = nullptr;
        for (auto it = loaded.crbegin(); it != loaded.crend(); ++it) {
            if ((*it)->widget() != main && main->isAncestorOf((*it)->widget())) {
                newest = *it;
                break;
            }
        }
        if (!newest || !forms::runtime().unload(newest))
            break;
    }

    // Closing the list may have moved its current line: offline, every command of the
    // list is off again.
    main->commands = Maildesk::CommandState();
    main->updateMenus();
    main->MsgCountLbl->setText(QStringLiteral("Off Line"));
    main->UnreadLbl->setText(QString());
}

} // namespace Module1
