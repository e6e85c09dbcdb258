#include "platform/hostsystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <functional>
#include <utility>

// Where each Windows-era place and program the windows name lives on this host.
//
//   Windows name                           host place or program
//   -------------------------------------  ------------------------------------------------
//   C:\                                    /
//   A:\                                    removable media: /media/<user>, /media or /mnt
//   C:\windows\temp                        the system temp folder (QDir::tempPath)
//   C:\windows\desktop                     XDG desktop folder
//   C:\My Documents                        XDG documents folder
//   C:\windows\favorites                   <suite data folder>/favorites (made on first use)
//   C:\windows\fonts                       /usr/share/fonts (the system's font folder)
//   C:\windows\cursors                     /usr/share/icons (pointer themes live in icon themes)
//   C:\windows\tasks                       the user's systemd timer folder, else /etc/cron.d
//   C:\windows\temporary internet files    the web views' disk cache folder (made on first use)
//   C:\windows\downloaded program files    XDG downloads folder
//   C:\windows\occache                     the user's cache folder (XDG cache home)
//   C:\windows\win.ini                     <suite config folder>/win.ini
//
//   explorer, C:\windows\winfile.exe       xdg-open <home>, else a file manager on the PATH
//   C:\windows\progman.exe                 xdg-open /usr/share/applications (the installed
//                                          programs), else a file manager on that folder
//   notepad                                the first text editor found on the PATH
//   C:\windows\control.exe                 the first desktop settings program on the PATH
//
// Programs are looked up when the table is built; a name with no host program is left
// out, so starting it reports that the program was not found.


namespace platform {

namespace {

const QChar kBackslash = QLatin1Char('\\');

// "c:/My Documents\\" -> "c:\my documents": one form for comparing.
QString normalizedKey(QString text)
{
    text.replace(QLatin1Char('/'), kBackslash);
    while (text.endsWith(kBackslash))
        text.chop(1);
    return text.toCaseFolded();
}

// "X: [label]", the drive list's own form of an entry.
const QRegularExpression &labelledDrive()
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z]):\\s*\\[.*\\]\\s*$"));
    return re;
}

QString joinHostPath(const QString &base, const QString &rest)
{
    if (rest.isEmpty())
        return base;
    if (base.endsWith(QLatin1Char('/')))
        return base + rest;
    return base + QLatin1Char('/') + rest;
}

QString firstExisting(const QStringList &candidates)
{
    for (const QString &c : candidates)
        if (QFileInfo(c).isDir())
            return c;
    return candidates.isEmpty() ? QString() : candidates.last();
}

QString findFirstProgram(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString removableMediaFolder()
{
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    QStringList candidates;
    if (!user.isEmpty())
        candidates << QStringLiteral("/media/") + user;
    candidates << QStringLiteral("/media") << QStringLiteral("/mnt");
    return firstExisting(candidates);
}

QString rootDriveEntry()
{
    const QString label = QStorageInfo::root().name();
    return label.isEmpty() ? QStringLiteral("c:") : QStringLiteral("c: [%1]").arg(label);
}

} // namespace

HostSystem::HostSystem(std::vector<Place> places, std::vector<Program> programs, QStringList drives, QString winIni)
    : m_places(std::move(places)), m_programs(std::move(programs)), m_drives(std::move(drives)), m_winIni(std::move(winIni))
{
}

std::shared_ptr<HostSystem> HostSystem::fromHost()
{
    const auto location = [](QStandardPaths::StandardLocation l) { return QStandardPaths::writableLocation(l); };
    const QString home = QDir::homePath();
    const QString winIni = location(QStandardPaths::AppConfigLocation) + QStringLiteral("/win.ini");
    const QString engineCache =
        location(QStandardPaths::CacheLocation) + QStringLiteral("/QtWebEngine/") + QLatin1String(kEngineProfileName);

    std::vector<Place> places = {
        {QStringLiteral("C:\\"), QStringLiteral("/")},
        {QStringLiteral("A:\\"), removableMediaFolder()},
        {QStringLiteral("C:\\windows\\temp"), QDir::tempPath()},
        {QStringLiteral("C:\\windows\\desktop"), location(QStandardPaths::DesktopLocation)},
        {QStringLiteral("C:\\My Documents"), location(QStandardPaths::DocumentsLocation)},
        {QStringLiteral("C:\\windows\\favorites"), location(QStandardPaths::AppDataLocation) + QStringLiteral("/favorites"), true},
        {QStringLiteral("C:\\windows\\fonts"), QStringLiteral("/usr/share/fonts")},
        {QStringLiteral("C:\\windows\\cursors"), QStringLiteral("/usr/share/icons")},
        {QStringLiteral("C:\\windows\\tasks"),
         firstExisting({location(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user"),
                        QStringLiteral("/etc/cron.d")})},
        {QStringLiteral("C:\\windows\\temporary internet files"), engineCache, true},
        {QStringLiteral("C:\\windows\\downloaded program files"), location(QStandardPaths::DownloadLocation)},
        {QStringLiteral("C:\\windows\\occache"), location(QStandardPaths::GenericCacheLocation)},
        {QStringLiteral("C:\\windows\\win.ini"), winIni},
    };

    std::vector<Program> programs;
    const auto add = [&programs](const QString &name, const QStringList &argv) {
        if (!argv.isEmpty() && !argv.first().isEmpty())
            programs.push_back({name, argv});
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QString fileManager = findFirstProgram({"nautilus", "dolphin", "thunar", "nemo", "caja", "pcmanfm-qt", "pcmanfm"});
    const auto openFolder = [&](const QString &folder) {
        if (!opener.isEmpty())
            return QStringList{opener, folder};
        if (!fileManager.isEmpty())
            return QStringList{fileManager, folder};
        return QStringList{};
    };
    add(QStringLiteral("explorer"), openFolder(home));
    add(QStringLiteral("C:\\windows\\winfile.exe"), openFolder(home));
    add(QStringLiteral("C:\\windows\\progman.exe"), openFolder(QStringLiteral("/usr/share/applications")));
    add(QStringLiteral("notepad"),
        {findFirstProgram({"gnome-text-editor", "gedit", "kwrite", "kate", "mousepad", "pluma", "xed", "featherpad", "leafpad"})});
    add(QStringLiteral("C:\\windows\\control.exe"),
        {findFirstProgram({"gnome-control-center", "systemsettings", "systemsettings5", "xfce4-settings-manager",
                           "mate-control-center", "cinnamon-settings", "lxqt-config"})});

    return std::make_shared<HostSystem>(std::move(places), std::move(programs),
                                        QStringList{QStringLiteral("a:"), rootDriveEntry()}, winIni);
}

QString HostSystem::stripDriveLabel(const QString &text)
{
    const auto m = labelledDrive().match(text);
    return m.hasMatch() ? m.captured(1) + QStringLiteral(":\\") : text;
}

bool HostSystem::isDrivePath(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z]:([\\\\/]|$)"));
    return re.match(text.trimmed()).hasMatch() || labelledDrive().match(text).hasMatch();
}

std::optional<QString> HostSystem::resolvePath(const QString &windowsPath) const
{
    if (!isDrivePath(windowsPath))
        return std::nullopt;
    const QString text = stripDriveLabel(windowsPath.trimmed());
    const QString key = normalizedKey(text);

    // Longest matching prefix that ends at a path separator.
    const Place *best = nullptr;
    qsizetype bestLength = -1;
    for (const Place &place : m_places) {
        const QString prefix = normalizedKey(place.windowsPath);
        const bool matches = key == prefix || (key.startsWith(prefix) && key.at(prefix.size()) == kBackslash);
        if (matches && prefix.size() > bestLength) {
            best = &place;
            bestLength = prefix.size();
        }
    }
    if (!best)
        return std::nullopt;

    // The rest keeps its own spelling; only its separators change.
    QString rest = text.mid(bestLength);
    rest.replace(kBackslash, QLatin1Char('/'));
    while (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);

    if (best->createOnUse)
        QDir().mkpath(best->hostPath);
    return joinHostPath(best->hostPath, rest);
}

std::optional<QStringList> HostSystem::resolveProgram(const QString &windowsName) const
{
    const QString key = normalizedKey(windowsName.trimmed());
    const auto it = std::find_if(m_programs.begin(), m_programs.end(),
                                 [&](const Program &p) { return normalizedKey(p.windowsName) == key; });
    if (it == m_programs.end() || it->argv.isEmpty())
        return std::nullopt;
    return it->argv;
}

namespace {
std::shared_ptr<HostSystem> &current()
{
    static std::shared_ptr<HostSystem> h = std::make_shared<HostSystem>();
    return h;
}

std::function<std::shared_ptr<HostSystem>()> &pendingMaker()
{
    static std::function<std::shared_ptr<HostSystem>()> make;
    return make;
}
} // namespace

HostSystem &hostSystem()
{
    if (auto make = std::exchange(pendingMaker(), {}))
        current() = make();
    return *current();
}

void setHostSystem(std::shared_ptr<HostSystem> host)
{
    pendingMaker() = {};
    current() = std::move(host);
}

void setHostSystemOnFirstUse(std::function<std::shared_ptr<HostSystem>()> make) { pendingMaker() = std::move(make); }

} // namespace platform
