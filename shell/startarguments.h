#pragma once
// What the suite does with its command line: desktops hand it one address or one
// Internet shortcut file when it is the program registered for them.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace startarguments {

struct StartRequest {
    enum class Kind {
        Launcher, // no argument: the launcher, as always
        Browse,   // open `address` in the single-pane browser
        Refused   // tell the user `message`, then the launcher
    };
    Kind kind = Kind::Launcher;
    QString address;
    QString message;
};

// Reads a file the argument names; nullopt when it cannot be read.
using FileReader = std::function<std::optional<QByteArray>(const QString &path)>;

// Accepts exactly one argument: an http, https or file address, or an Internet
// shortcut file whose URL= line holds such an address. Anything else is refused.
StartRequest interpretStartArguments(const QStringList &arguments, const FileReader &readFile);

// The real reader: a shortcut is a few lines, so a larger file is not one.
std::optional<QByteArray> readShortcutFile(const QString &path);

// Shows the launcher and then, from the event loop, carries out the request: a
// Browse opens the single-pane browser modally over the launcher (as its Continue
// does, so the browser's way back to the launcher works), showing the address; a
// Refused shows its message in the suite's message box.
void startSuite(const StartRequest &request);

} // namespace startarguments
