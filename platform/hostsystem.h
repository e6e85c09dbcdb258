#pragma once
// The host system: where the Windows-era places and programs that the windows name
// really are on this host. One case-insensitive table, matched by longest prefix.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// The web views' profile: the engine keeps its cache under
// <cache location>/QtWebEngine/<this name>.
inline constexpr const char *kEngineProfileName = "Default";

class HostSystem
{
public:
    struct Place {
        QString windowsPath; // "C:\windows\temp", "C:\", "A:\"
        QString hostPath;    // "/tmp"
        // Made on the first resolve that lands in it (the suite's own folders).
        bool createOnUse = false;
    };
    struct Program {
        QString windowsName; // "notepad", "C:\windows\control.exe"
        QStringList argv;    // the host program and its leading arguments
    };

    HostSystem() = default;
    HostSystem(std::vector<Place> places, std::vector<Program> programs, QStringList drives, QString winIni);
    virtual ~HostSystem() = default;

    // The host's own table: XDG folders, the temp folder, the engine's cache, the
    // suite's favorites folder, and the programs found on this host.
    static std::shared_ptr<HostSystem> fromHost();

    // "C:\My Documents\page.htm" -> "<documents>/page.htm"; nullopt for text that is
    // not a drive path. A target that does not exist is still mapped.
    std::optional<QString> resolvePath(const QString &windowsPath) const;
    // "notepad" -> {"gnome-text-editor"}; nullopt when nothing on the host stands for it.
    std::optional<QStringList> resolveProgram(const QString &windowsName) const;
    // The drives, as the drive list shows them ("a:", "c: [label]").
    QStringList drives() const { return m_drives; }
    // The INI file that stands for WIN.INI.
    QString winIniPath() const { return m_winIni; }
    const std::vector<Place> &places() const { return m_places; }

    // Whether the text names a drive ("c:", "C:\", "c: [label]", "C:\windows").
    static bool isDrivePath(const QString &text);
    // "c: [label]" -> "c:\"; any other text is returned as it is.
    static QString stripDriveLabel(const QString &text);

private:
    std::vector<Place> m_places;
    std::vector<Program> m_programs;
    QStringList m_drives;
    QString m_winIni;
};

// The table in use, from the user-interface thread.
HostSystem &hostSystem();
void setHostSystem(std::shared_ptr<HostSystem> host);
// The table is made by `make` when it is first needed: looking through the host's
// folders and program path costs the launcher's start and is needed only once a
// tool window opens.
void setHostSystemOnFirstUse(std::function<std::shared_ptr<HostSystem>()> make);

} // namespace platform
