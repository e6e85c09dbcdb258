#pragma once
// Profile strings: reading one key of one section of the INI file that stands for
// WIN.INI (its place comes from the host system table). Nothing here writes it,
// except EnsureDefaultWinIni, which gives a new user a starting file.

#include <QString>

namespace platform {

// Copies into `buffer` the value of `key` in `section`, or `defaultText` when the
// file, the section or the key is missing, cut to `size` - 1 characters and ended by
// a NUL character; the characters after the NUL keep what the buffer held. `buffer`
// is made `size` characters long first (padded with blanks). Returns the number of
// characters copied without the NUL: 0 for a key whose value is empty. Section and
// key names match without regard to case; blanks around a value are dropped.
// A size below 1 copies nothing and returns 0.
int GetProfileString(const QString &section, const QString &key, const QString &defaultText, QString &buffer,
                     int size);

// The same lookup over a given file, for callers and tests that name the file.
int GetPrivateProfileString(const QString &section, const QString &key, const QString &defaultText, QString &buffer,
                            int size, const QString &fileName);

// The file new users start with: an "Extensions" section that hands the common
// document types to the desktop's opener.
QString DefaultWinIniText();

// Writes DefaultWinIniText() where WIN.INI stands when no file is there yet; a file
// the user has (even an empty one) is never touched. Returns false when the file
// could not be written (the lookup then finds nothing, as over an empty file).
bool EnsureDefaultWinIni();

} // namespace platform
