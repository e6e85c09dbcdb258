#pragma once
// How the web view reads an address it is given: a mail-to address for the desktop's
// mail program, or the URL to load. Pure text work; drive paths are resolved through
// the caller's resolver.

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace platform {

// "mailto:" addresses (any case, blanks around allowed) go to the mail program.
bool isMailtoAddress(const QString &address);

// A drive path ("C:\windows") as a local path, or nullopt when nothing stands for it.
using DriveResolver = std::function<std::optional<QString>(const QString &drivePath)>;

// The URL to load for a typed or given address that is not a mail-to address: blank
// text gives about:blank, drive paths and absolute paths local files, anything else
// the address as a user would mean it. May be invalid; the view then says so.
QUrl webViewUrl(const QString &address, const DriveResolver &resolveDrive);

} // namespace platform
