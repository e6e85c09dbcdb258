// Opening a received attachment with the program that WIN.INI's "Extensions" names
// for its extension.
#include "mail/maildesk.h"
#include "mail/module1.h"
#include "mail/msgview.h"
#include "mail/recipients.h"
#include "platform/messaging.h"
#include "platform/profile.h"
#include "platform/programstart.h"

#include <QListWidget>

void MsgView::aList_DblClick()
{
    Maildesk *main = forms::runtime().loaded<Maildesk>();
    const int selected = aList->currentRow();
    if (!main || selected < 0)
        return;
    QString path;
    try {
        platform::MapiMessages &m = *main->MapiMess;
        // The entry belongs to this viewer's message, whichever message is current now.
        bool ok = false;
        const int index = Tag().toInt(&ok);
        if (ok && index >= 0 && index != m.MsgIndex())
            m.setMsgIndex(index);
        m.setAttachmentIndex(selected);
        if (m.AttachmentType() != 0) {
            forms::MsgBox(QStringLiteral(" This sample application doesn't view OLE-type attachments"));
            return;
        }
        path = m.AttachmentPathName();
    } catch (const platform::Error &e) {
        Module1::ShowServiceError(QString(), e);
        return;
    }
    Module1::LaunchAttachment(path);
}

namespace Module1 {

void LaunchAttachment(const QString &path)
{
    constexpr int kBufferSize = 256;
    // 1: the key is everything after the first dot, also a dot in a folder's name.
    QString key = path;
    GetToken(key, QLatin1Char('.'));

    // 2-5: a new user gets the default associations before the first lookup.
    platform::EnsureDefaultWinIni();
    QString buffer(kBufferSize, QLatin1Char(' '));
    const int count = platform::GetProfileString(QStringLiteral("Extensions"), key, QStringLiteral("NOTFOUND"),
                                                 buffer, kBufferSize);
    if (count == 0)
        return;
    QString value = buffer.left(buffer.indexOf(QChar(u'\0')));

    // 6
    if (value == QLatin1String("NOTFOUND")) {
        forms::MsgBox(QStringLiteral("Application that uses: <") + key + QStringLiteral("> not found in WIN.INI"));
        return;
    }

    // 7-9: the program and the path as its one argument, never a command text that a
    // file name could split or a shell could read.
    const QString program = GetToken(value, QLatin1Char(' '));
    try {
        platform::programStarter().StartWithArgument(program, path, platform::vbNormalFocus);
    } catch (const platform::Error &e) {
        forms::MsgBox(QStringLiteral("Error occurred during the shell: ") + e.Description());
    }
}

} // namespace Module1
